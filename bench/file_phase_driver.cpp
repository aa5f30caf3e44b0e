// Times, inside one Wine process, what bench/file_phase.sh compares:
//   install PACKAGE FOLDER  the install worker on the package, as the
//                           installing page runs it, into FOLDER
//   copy SOURCE FOLDER      the same tree copied file by file with CopyFileA
//   inflate PACKAGE         every compressed entry of the package decoded in
//                           memory with the program's own decoder
//   check PACKAGE           the start-up check of the package (checksum over
//                           the file, then the script loaded), as at launch
//   read FILE BYTES         the same file read once front to back, BYTES at
//                           a time: the platform's limit for that check
//   log COUNT               COUNT distinct file lines recorded in the install
//                           log (its duplicate check included)
//   remove LOG              the uninstall worker replaying an install log
//                           without a window (so without its pauses)
//   leftovers FOLDER        the leftover view of FOLDER in a tree with check
//                           boxes: expanding it, Select all, Delete
// Each prints one line: the mode, the seconds, and what it handled.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/current_item.h"
#include "engine/install_log.h"
#include "engine/install_worker.h"
#include "engine/log_reader.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "frame/variables.h"
#include "package/package_header.h"
#include "package/stream_decoder.h"
#include "program/startup.h"
#include "readers/archive_walk.h"
#include "uninstall/leftover_tree.h"
#include "uninstall/silent_rollback.h"
#include "uninstall/uninstall_worker.h"

namespace {

// The clock starts where the object is declared, so work placed above the declaration is not
// timed. seconds() does not stop it and may be read more than once.
struct Stopwatch {
    LARGE_INTEGER start;
    Stopwatch() { QueryPerformanceCounter(&start); }
    double seconds() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        // Both sides become double before the division, or runs under a second would print as 0:
        // 5,000,000 ticks at 10,000,000 per second give 0.5.
        return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
    }
};

// A question means the run went wrong: say so and stop the installation.
int refuse_every_question(HWND, const char* text, const char*, UINT style) {
    std::fprintf(stderr, "message: %s\n", text ? text : "");
    // The mask strips the icon and default-button bits, so an OK/Cancel box with a warning icon
    // still compares equal to MB_OKCANCEL. Other kinds of box are answered with No.
    return (style & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : IDNO;
}

// Every mode that works through g_state calls this first; copy and read do without it. The
// answerer is set before the two startup stages run, so that a question does not leave an
// unattended run waiting for a click. The first stage that fails ends the sequence.
bool start_state() {
    init_installer_state();
    g_message_box_answerer = refuse_every_question;
    return run_startup_stage(0) && run_startup_stage(5);
}

// Leaves the open handle and the parsed archive header in g_state, where the install worker and
// time_inflate find them. It does not run verify_package, so that cost appears only in the check
// mode.
bool open_package(const char* path) {
    g_state.package_file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    PackageHeader header;
    if (g_state.package_file == INVALID_HANDLE_VALUE || !read_package_header(g_state.package_file, header)) {
        return false;
    }
    uint8_t archive[format::kArchiveHeaderSize];
    DWORD read = 0;
    // The position is set from the start of the file, so it does not matter where
    // read_package_header left it.
    SetFilePointer(g_state.package_file, header.archive_offset(), nullptr, FILE_BEGIN);
    // ReadFile also succeeds when the file ends early, so the byte count is compared too; a header
    // cut short must not reach the parser.
    if (!ReadFile(g_state.package_file, archive, sizeof archive, &read, nullptr) || read != sizeof archive) {
        return false;
    }
    g_state.archive = parse_archive_header(archive);
    return true;
}

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // The word is printed without a line break, so a command that arrives before the result is
    // printed shows up in front of it on the same line, as in "committed install 1.2345 s".
    if (message == WM_COMMAND && LOWORD(wparam) == kControlNext) std::printf("committed ");
    return DefWindowProcA(window, message, wparam, lparam);
}

// The installing page as the wizard shows it: visible, with a real bar.
HWND make_installing_page() {
    // The progress bar's window class has to be registered before the loop below creates one, or
    // that CreateWindowExA call fails.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = frame_procedure;
    frame_class.lpszClassName = "CarrowBenchFrame";
    RegisterClassA(&frame_class);
    HWND frame = CreateWindowExA(0, "CarrowBenchFrame", "bench", WS_POPUP | WS_VISIBLE, 0, 0, 500, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND page = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 500, 200, frame, nullptr, nullptr,
                                nullptr);
    const struct {
        const char* window_class;
        int id;
        int top;
    } controls_of_page[] = {{"STATIC", kControlActionLine, 10},
                            {"STATIC", kControlCurrentItem, 40},
                            {PROGRESS_CLASSA, kControlProgressBar, 70}};
    for (const auto& control : controls_of_page) {
        CreateWindowExA(0, control.window_class, "", WS_CHILD | WS_VISIBLE, 10, control.top, 480, 20, page,
                        HMENU(INT_PTR(control.id)), nullptr, nullptr);
    }
    start_showing_current_items(page);
    return page;
}

// The worker sends to the page's controls, so the wait serves messages.
int time_install(const char* package, const char* folder) {
    // Returns 2 when the run could not be set up, 1 when the installation ended with install_ok
    // cleared, and 0 otherwise.
    if (!start_state() || !open_package(package)) return 2;
    set_variable("%InstallPath%", folder);
    set_variable("%UninstallerFileName%", "uninstall.exe");
    // Set before the thread starts and read only after it has ended, so the two threads do not
    // compete for it here.
    g_state.install_ok = true;
    HWND page = make_installing_page();
    Stopwatch watch;
    g_install_rollback = run_silent_rollback;
    HANDLE thread = CreateThread(nullptr, 0, install_worker, page, 0, nullptr);
    for (;;) {
        // Wakes for the thread's end (WAIT_OBJECT_0) or for input (WAIT_OBJECT_0 + 1). Waiting for
        // the thread alone would deadlock: a SendMessage from the worker returns only once this
        // thread, which owns the windows, has handled it.
        DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // Checked after the queue is emptied, so messages the worker posted just before it ended
        // are still dispatched, and within the measured time.
        if (woken == WAIT_OBJECT_0) break;
    }
    std::printf("install %.4f s\n", watch.seconds());
    return g_state.install_ok ? 0 : 1;
}

// One failed copy sets the flag for good but does not stop the run; it only turns the exit status
// into 1.
struct CopyCount {
    long files;
    bool failed;
};

// Recurses depth first and creates each target folder before anything goes into it. The result of
// CreateDirectoryA is ignored because the folder may already exist. Only the last part of the path
// is created, so the parent of the top target must exist. Files already in the target are
// overwritten.
void copy_tree(const std::string& source, const std::string& target, CopyCount& count) {
    CreateDirectoryA(target.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((source + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // FindFirstFileA lists the folder itself and its parent as well; following "." would
        // recurse into the same folder again and again.
        if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, "..")) continue;
        std::string from = source + "\\" + found.cFileName;
        std::string to = target + "\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            copy_tree(from, to, count);
        } else if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            ++count.files;
        } else {
            count.failed = true;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

int time_copy(const char* source, const char* folder) {
    CopyCount count = {0, false};
    Stopwatch watch;
    copy_tree(source, folder, count);
    std::printf("copy %.4f s, %ld files\n", watch.seconds(), count.files);
    return count.failed ? 1 : 0;
}

// Handed through the walk as an untyped context pointer, so the object and the area it points to
// must outlive the walk. The byte total is a double because a long has only 32 bits on Windows.
struct InflateCount {
    const EntryArea* area;
    long entries;
    double bytes;
    bool failed;
};

// Returns true on every path, even after a failed decode: the failure is remembered in
// count.failed and judged once the walk is over. Folders and entries stored uncompressed are not
// counted.
bool inflate_entry(void* context, const FileGroup&, const ArchiveEntry& entry) {
    InflateCount& count = *static_cast<InflateCount*>(context);
    if (!entry.is_file() || !entry.is_compressed()) return true;
    uint32_t size = entry.record.size;
    // An empty file still asks for one byte, so a null block cannot be put down to a request for
    // nothing.
    uint8_t* block = static_cast<uint8_t*>(heap_alloc(size ? size : 1));
    const uint8_t* stored = area_bytes(*count.area, entry.stored_position, entry.record.stored_size);
    int decoded = block && stored ? decode_stream(stored, int32_t(entry.record.stored_size), block, size, nullptr, 0)
                                  : -1;
    // A missing block or missing stored bytes gives -1, which does not match the entry's size, so
    // those cases count as failures just like a stream that decodes to the wrong length.
    if (decoded != int(size)) count.failed = true;
    heap_free(block);
    ++count.entries;
    count.bytes += size;
    return true;
}

int time_inflate(const char* package) {
    if (!start_state() || !open_package(package)) return 2;
    DWORD size = GetFileSize(g_state.package_file, nullptr);
    // Zero sizes map the whole file, so the streams are decoded straight from the view without a
    // read call for each. Pages are loaded when first touched, so disk time can be part of the
    // result.
    HANDLE mapping = CreateFileMappingA(g_state.package_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const uint8_t* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    EntryArea area;
    // One test of the view covers both calls above: if the mapping could not be created,
    // MapViewOfFile fails on its null handle.
    if (!view || !open_entry_area(view, size, format::read_u16le(view + format::kArchiveOffsetField),
                                  g_state.archive, area)) {
        return 2;
    }
    InflateCount count = {&area, 0, 0, false};
    Stopwatch watch;
    WalkResult result = walk_entry_area(area, EntryVisitor{&count, nullptr, inflate_entry, nullptr});
    std::printf("inflate %.4f s, %ld streams, %.0f bytes\n", watch.seconds(), count.entries, count.bytes);
    return result == WalkResult::complete && !count.failed ? 0 : 1;
}

// Opens the package itself instead of calling open_package, so that opening the file and reading
// its header fall within the measured time. A package that fails the check gives 1, while 2 is
// kept for a failed start.
int time_check(const char* package) {
    if (!start_state()) return 2;
    Stopwatch watch;
    g_state.package_file = CreateFileA(package, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    PackageHeader header;
    if (g_state.package_file == INVALID_HANDLE_VALUE || !read_package_header(g_state.package_file, header) ||
        !verify_package(g_state.package_file, header)) {
        return 1;
    }
    load_setup_script(g_state.package_file, header);
    std::printf("check %.4f s, script %lu bytes\n", watch.seconds(), (unsigned long)g_state.script_size);
    return g_state.script ? 0 : 1;
}

// With 65536 BYTES, a file of 150000 bytes is read as 65536, 65536 and 18928; the next call
// succeeds with 0 bytes, which ends the loop. Text that is not a number gives a chunk of 0, so the
// loop ends at once with a total of 0.
int time_read(const char* path, const char* chunk_text) {
    DWORD chunk = DWORD(std::atol(chunk_text));
    char* buffer = static_cast<char*>(std::malloc(chunk ? chunk : 1));
    Stopwatch watch;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !buffer) return 2;
    double total = 0;
    DWORD read = 0;
    while (ReadFile(file, buffer, chunk, &read, nullptr) && read) total += read;
    CloseHandle(file);
    std::printf("read %.4f s, %.0f bytes\n", watch.seconds(), total);
    return 0;
}

int time_log(const char* count_text) {
    if (!start_state()) return 2;
    long count = std::atol(count_text);
    char line[MAX_PATH];
    Stopwatch watch;
    for (long i = 0; i < count; ++i) {
        // Puts 100 files in each folder: 250 becomes folder002\file00250.txt. The running number
        // keeps every line distinct, so the duplicate check finds no match and must go through its
        // full work. The formatting is timed too.
        wsprintfA(line, "C:\\Program Files\\Bench\\folder%03ld\\file%05ld.txt", i / 100, i);
        record_log_line(kLogFile, line, false, false);
    }
    std::printf("log %.4f s, %d lines\n", watch.seconds(), strlist_count(g_state.log_lines));
    // A line dropped as a duplicate or not recorded would leave the list short of COUNT.
    return strlist_count(g_state.log_lines) == int(count) ? 0 : 1;
}

// The log is read before the clock starts, so only the replay is timed. The worker is called on
// this thread, which gives its result directly.
int time_remove(const char* log) {
    if (!start_state() || !read_install_log(log)) return 2;
    Stopwatch watch;
    DWORD result = uninstall_worker(nullptr);
    std::printf("remove %.4f s\n", watch.seconds());
    return result == kWorkerFinished ? 0 : 1;
}

// Lets the tree paint what a step changed, as the window's loop would.
void pump_messages() {
    // PeekMessageA does not wait, so this returns once the queue is empty. Paint messages are
    // produced last, when nothing else is queued, and are therefore handled before it returns.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

HWND make_leftover_tree() {
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 480, 400, nullptr, nullptr, nullptr,
                                nullptr);
    constexpr DWORD kTreeStyle =
        TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP;
    HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | kTreeStyle, 0, 0, 480, 400, host,
                                nullptr, nullptr, nullptr);
    UpdateWindow(tree);  // the check-box images come with the first painting
    return tree;
}

// Counts the items in the tree, not those on disk. A folder item with two file items below it
// gives 1 + 2 = 3 when called for its parent; a null parent covers the whole tree.
int count_items(HWND tree, HTREEITEM parent) {
    int count = 0;
    for (HTREEITEM child = TreeView_GetChild(tree, parent); child; child = TreeView_GetNextSibling(tree, child)) {
        count += 1 + count_items(tree, child);
    }
    return count;
}

// The steps build on each other: expanding fills the view, Select all checks what is there, and
// Delete removes what is checked. Each has its own stopwatch, and messages are pumped before it is
// read so that repainting counts. The pump before the first stopwatch keeps the initial painting
// out.
int time_leftovers(const char* folder) {
    if (!start_state()) return 2;
    HWND tree = make_leftover_tree();
    HWND delete_button = CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    StrList folders = {};
    strlist_create(folders);
    strlist_append(folders, folder);
    show_leftover_folders(tree, folders);
    pump_messages();
    HTREEITEM top = TreeView_GetChild(tree, nullptr);
    Stopwatch expand;
    TreeView_Expand(tree, top, TVE_EXPAND);
    // The tree's parent is a plain STATIC window, which does not act on the tree's notifications,
    // so this step is called by hand.
    expand_leftover_item(tree, top);
    pump_messages();
    std::printf("expand %.4f s, %d items\n", expand.seconds(), count_items(tree, nullptr));
    Stopwatch select;
    select_all_leftovers(tree, delete_button);
    pump_messages();
    std::printf("select-all %.4f s\n", select.seconds());
    Stopwatch remove;
    delete_checked_leftovers(tree);
    pump_messages();
    std::printf("delete %.4f s, %d items left\n", remove.seconds(), count_items(tree, nullptr));
    // Success is judged on disk rather than by the tree: the attributes of a folder that is gone
    // cannot be read.
    return GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}

}  // namespace

// argc includes the program's name, so a mode with two operands needs 4. A known mode with the
// wrong number of operands falls through to the usage text and returns 2, as an unknown one does.
int main(int argc, char** argv) {
    if (argc == 4 && !std::strcmp(argv[1], "install")) return time_install(argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "copy")) return time_copy(argv[2], argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "inflate")) return time_inflate(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "check")) return time_check(argv[2]);
    if (argc == 4 && !std::strcmp(argv[1], "read")) return time_read(argv[2], argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "log")) return time_log(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "remove")) return time_remove(argv[2]);
    if (argc == 3 && !std::strcmp(argv[1], "leftovers")) return time_leftovers(argv[2]);
    std::fprintf(stderr, "usage: install PACKAGE FOLDER | copy SOURCE FOLDER | inflate PACKAGE | check PACKAGE"
                         " | read FILE BYTES | log COUNT | remove LOG | leftovers FOLDER\n");
    return 2;
}
