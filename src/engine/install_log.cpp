#include "engine/install_log.h"

#include <windows.h>

#include "engine/log_reader.h"
#include "engine/uninstaller_image.h"
#include "frame/diagnostic_log.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/path_utils.h"
#include "frame/registry.h"
#include "frame/strlist.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "readers/log_text.h"

namespace {

constexpr char kLineEnd[] = "\n";
constexpr char kLogExtension[] = ".log";
constexpr char kAppearanceFormat[] = "%u,0x%X,0x%X,0x%X,0x%X,%s,0x%X,%s,0x%X";
constexpr int kFormattedTextSize = 1025;  // wsprintfA writes at most 1,024 characters

constexpr char kUninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kDisplayNameValue[] = "DisplayName";
constexpr char kUninstallStringValue[] = "UninstallString";
constexpr int kRegistrationRoot = 2;  // HKEY_LOCAL_MACHINE
constexpr char kWithSubkeysField[] = ",1";

void write_to_live_log(const char* line) {
    DWORD written = 0;
    WriteFile(g_state.live_log, line, DWORD(lstrlenA(line)), &written, nullptr);
}

constexpr int kLogIndexGrowthStep = 256;

// Lines equal but for letter case have equal lengths, so the index orders by
// length first and by the system's comparison without case within a length.
// A line is then found by halving the index: compared with every recorded
// line, 20,000 files of equal-length names took minutes.
int compare_log_lines(const char* x, const char* y) {
    int difference = lstrlenA(x) - lstrlenA(y);
    return difference ? difference : lstrcmpiA(x, y);
}

const char* indexed_line(int place) {
    return static_cast<const char*>(g_list_functions.get(g_state.log_index, place));
}

// The first place in the index whose line is not ordered before this one:
// the line is recorded when the line there equals it, and goes there when
// not. One halving search serves both, since each comparison costs about
// 4 microseconds under Wine.
int index_place(const char* line) {
    int low = 0;
    int high = array_count(g_state.log_index);
    while (low < high) {
        int middle = (low + high) / 2;
        if (compare_log_lines(indexed_line(middle), line) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

bool is_at(int place, const char* line) {
    return place < array_count(g_state.log_index) && compare_log_lines(indexed_line(place), line) == 0;
}

void index_line_at(int place, const char* kept) {
    if (kept) g_list_functions.insert(g_state.log_index, place, const_cast<char*>(kept));
}

void index_line(const char* kept) {
    if (kept) index_line_at(index_place(kept), kept);
}

// The index holds what the lines hold; lines cleared behind its back are
// indexed again from what is left.
bool sync_log_index() {
    if (!g_state.log_index) g_state.log_index = g_list_functions.create(kLogIndexGrowthStep);
    if (!g_state.log_index) return false;
    int count = strlist_count(g_state.log_lines);
    if (array_count(g_state.log_index) == count) return true;
    g_list_functions.remove_all(g_state.log_index);
    for (int i = 0; i < count; ++i) index_line(strlist_get(g_state.log_lines, i));
    return true;
}

// Lines are kept with their line feed, so the list is the file's content.
const char* keep_line(const char* line, bool live) {
    const char* kept = strlist_get(g_state.log_lines, strlist_append(g_state.log_lines, line));
    if (live) write_to_live_log(line);
    return kept;
}

void append_line(const char* line, bool live) {
    bool indexed = sync_log_index();
    const char* kept = keep_line(line, live);
    if (indexed) index_line(kept);
}

void record_whole_line(const char* line, bool live) {
    if (!sync_log_index()) {
        keep_line(line, live);
        return;
    }
    int place = index_place(line);
    if (!is_at(place, line)) index_line_at(place, keep_line(line, live));
}

void append_header_line(const char* text) {
    char* line = join_texts(text, kLineEnd);
    if (line) append_line(line, true);
    heap_free(line);
}

void record_appearance_line() {
    char line[kFormattedTextSize];
    wsprintfA(line, kAppearanceFormat, g_state.layout_offset != 0, g_state.accent_colour,
              g_state.header_band_colour, g_state.page_colour, g_state.button_band_colour, g_state.title_face,
              g_state.title_colour, g_state.text_face, g_state.text_colour);
    char* whole = join_texts(line, kLineEnd);
    if (whole) record_whole_line(whole, true);
    heap_free(whole);
}

void write_log_header() {
    char* signature = join_texts(kLogSignature, kLineEnd);
    if (signature) record_whole_line(signature, true);
    heap_free(signature);
    append_header_line(g_state.product_title);
    append_header_line(g_state.product_name);
    record_appearance_line();
}

// Each line of an earlier log's body as it stands, in its order; an empty
// line records nothing. The byte after each line feed is zeroed for the
// recording and put back (the text ends in a zero byte of its own).
void record_earlier_lines(char* body, size_t size) {
    size_t start = 0;
    for (size_t end = 0; end < size; ++end) {
        if (body[end] != kLogLineFeed) continue;
        if (end > start) {
            char next = body[end + 1];
            body[end + 1] = 0;
            record_whole_line(body + start, false);
            body[end + 1] = next;
        }
        start = end + 1;
    }
}

// An installation of the same product over an earlier one takes over the
// body of the earlier log, which its own log replaces: otherwise what only
// the earlier one made (a key or folder the new one found in place, a file
// it kept or no longer brings) would outlive the removal. Those lines come
// first, as they were made first, and are not live: a rollback leaves the
// earlier installation as it was.
void take_over_earlier_log() {
    if (!g_state.uninstaller_wanted || !g_state.install_log_path || !g_state.product_name) return;
    DWORD size = 0;
    char* text = read_whole_file(g_state.install_log_path, &size);
    LogHeader header = {};
    if (text && cut_log_header(text, size, header) && lstrcmpiA(header.name, g_state.product_name) == 0)
        record_earlier_lines(header.body, header.body_size);
    heap_free(text);
}

}  // namespace

char* new_temp_name() {
    char* name = static_cast<char*>(heap_alloc(MAX_PATH));
    if (name && !GetTempFileNameA(g_state.temp_folder, kTempFilePrefix, 0, name)) {
        heap_free(name);
        return nullptr;
    }
    return name;
}

namespace {

void remove_file(const char* path) {
    if (!path) return;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path);
}

void write_install_log() {
    const char* path = g_state.install_log_path;
    if (!path) return;
    remove_file(path);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    int count = strlist_count(g_state.log_lines);
    for (int i = 0; i < count; ++i) {
        const char* line = strlist_get(g_state.log_lines, i);
        DWORD written = 0;
        if (line) WriteFile(file, line, DWORD(lstrlenA(line)), &written, nullptr);
    }
    CloseHandle(file);
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
}

// An image that was not written whole would be an uninstaller that cannot
// run, so it never replaces what is at the uninstaller path.
void place_uninstaller() {
    if (!g_state.image_written || !g_state.uninstaller_path) return;
    remove_file(g_state.uninstaller_path);
    MoveFileA(g_state.image_path, g_state.uninstaller_path);
}

void free_path(char*& path) {
    heap_free(path);
    path = nullptr;
}

// The registration's key is the product name below the system's uninstall
// key, and the uninstaller deletes it with all its subkeys. An empty name,
// or one with a backslash, would name the uninstall key itself or a key
// above the product's, and removing one product would take the other
// products' registrations with it; such a product is not registered.
bool is_registrable_name(const char* name) {
    return name && *name && find_character(name, '\\', kWholeText, Case::sensitive) < 0;
}

}  // namespace

void record_log_line(char kind, const char* text, bool live, bool skip_special_folder) {
    if (skip_special_folder && text && strlist_find(g_state.folder_paths, text, 0, 0) >= 0) return;
    note_recorded_change(kind, text);
    const char kind_text[] = {kind, text ? ',' : '\0', '\0'};
    char* line = join_texts(kind_text, text, kLineEnd);
    if (line) record_whole_line(line, live);
    heap_free(line);
}

char* install_log_name(const char* uninstaller_file_name) {
    char* name = copy_text(uninstaller_file_name, sizeof kLogExtension);
    if (!name) return nullptr;
    char* last = name + (name_part(name) - name);
    int dot = find_last_character(last, '.', kWholeText, Case::sensitive);
    append_text(dot < 0 ? last + lstrlenA(last) : last + dot, kLogExtension);
    return name;
}

void compute_uninstaller_paths() {
    const char* folder = get_variable(kInstallPathVariable);
    const char* file_name = get_variable(kUninstallerFileNameVariable);
    char* log_name = install_log_name(file_name ? file_name : "");
    free_path(g_state.uninstaller_path);
    free_path(g_state.install_log_path);
    g_state.uninstaller_path = join_path(folder ? folder : "", file_name ? file_name : "");
    g_state.install_log_path = log_name ? join_path(folder ? folder : "", log_name) : nullptr;
    heap_free(log_name);
}

void start_install_log() {
    g_state.live_log_path = new_temp_name();
    g_state.image_path = new_temp_name();
    g_state.live_log = g_state.live_log_path
                           ? CreateFileA(g_state.live_log_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                         CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_TEMPORARY,
                                         nullptr)
                           : INVALID_HANDLE_VALUE;
    write_log_header();
    take_over_earlier_log();
}

void make_uninstaller_image(const uint8_t* package, size_t package_size) {
    g_state.image_written =
        g_state.image_path && write_uninstaller_image(package, package_size, g_state.image_path);
}

void record_uninstaller_files() {
    if (!g_state.uninstaller_wanted || !g_state.uninstaller_path || !g_state.install_log_path) return;
    bool uninstaller_is_new = !path_exists(g_state.uninstaller_path);
    bool install_log_is_new = !path_exists(g_state.install_log_path);
    record_log_line(kLogFile, g_state.uninstaller_path, uninstaller_is_new, false);
    record_log_line(kLogFile, g_state.install_log_path, install_log_is_new, false);
}

// The uninstall command is quoted: unquoted, a path with spaces such as
// C:\Program Files\Foo\uninstall.exe is started by trying C:\Program.exe
// first, so a program planted there would run in its place.
void write_uninstall_registration() {
    if (!g_state.uninstaller_wanted || !is_registrable_name(g_state.product_name)) return;
    const char* title = g_state.product_title ? g_state.product_title : "";
    char* key = join_texts(kUninstallKeyPrefix, g_state.product_name);
    char* command = join_texts("\"", g_state.uninstaller_path, "\"");
    char root_field[kFormattedTextSize];
    wsprintfA(root_field, "%u,", kRegistrationRoot);
    char* line = join_texts(root_field, key, kWithSubkeysField);
    if (key && command && line) {
        HKEY root = registry_root(kRegistrationRoot);
        write_registry_value(root, key, kDisplayNameValue, REG_SZ, title, DWORD(lstrlenA(title) + 1));
        write_registry_value(root, key, kUninstallStringValue, REG_SZ, command, DWORD(lstrlenA(command) + 1));
        record_log_line(kLogKey, line, true, false);
    }
    heap_free(line);
    heap_free(command);
    heap_free(key);
}

void finish_install_log(bool committed) {
    if (g_state.live_log && g_state.live_log != INVALID_HANDLE_VALUE) CloseHandle(g_state.live_log);
    g_state.live_log = INVALID_HANDLE_VALUE;
    if (committed) {
        remove_file(g_state.live_log_path);
        free_path(g_state.live_log_path);
        if (g_state.uninstaller_wanted) {
            write_install_log();
            place_uninstaller();
        }
    }
    remove_file(g_state.image_path);
    free_path(g_state.image_path);
    free_path(g_state.uninstaller_path);
    free_path(g_state.install_log_path);
    g_state.image_written = false;
}
