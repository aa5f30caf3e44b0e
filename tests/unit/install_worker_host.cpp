/*
 * Runs the install worker on a second thread while the test's thread plays the wizard for it.
 * SetUp fills the global installer state, creates a scratch folder and hidden windows, use_package
 * writes the package the worker reads, and run_worker starts the thread and pumps messages until
 * it ends. The window procedures run on the test's thread inside that pump, where they append to
 * HostRecord and may trigger a cancel. A cancel through the gate only sets a flag there; the pump
 * then returns, and answer_cancel finishes the job outside the window procedure.
 */
#include "install_worker_host.h"

#include <commctrl.h>

#include "archive_test_package.h"
#include "engine/current_item.h"
#include "engine/work_gate.h"
#include "engine_test_support.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "program/startup.h"
#include "uninstall/silent_rollback.h"

namespace {

constexpr uint8_t kInstallingPageGroup = 10;
constexpr uint8_t kErrorGroup = 0x70;
// The tests compare HostRecord::actions with these strings and quit_at_action matches by exact
// text, so a changed wording must change there too.
const struct {
    int index;
    const char* text;
} kActionTexts[] = {
    {5, "Creating Start menu shortcut..."},
    {6, "Creating registry entries..."},
    {7, "Modifying INI files..."},
    {8, "Creating associations..."},
    {13, "Finishing setup..."},
};
// Long enough for the worker to reach its next check point, and to be seen
// standing there.
constexpr DWORD kSettleMilliseconds = 150;

// Set by request_cancel, cleared by answer_cancel and read by the pump, all on the test's thread,
// so it needs no lock.
bool cancel_pending = false;

// The worker waits in the call that cancels, so its lists hold still.
void request_cancel() {
    if (HostRecord::at_cancel) HostRecord::at_cancel();
    const char* pending = strlist_get(g_state.pending_temp_names, 0);
    // Copied now because the worker may empty the list once it is stopped; an empty list gives an
    // empty string.
    HostRecord::pending_at_quit = pending ? pending : "";
    if (HostRecord::cancel_through_gate) {
        // The worker is still held in its sent message, so it cannot be watched at the gate from
        // here. The flag makes serve_until return, and answer_cancel orders the stop later.
        close_work_gate();
        cancel_pending = true;
        return;
    }
    order_worker_stop(HostRecord::worker_id);
}

LRESULT CALLBACK action_line_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTEXT) {
        const char* text = reinterpret_cast<const char*>(lparam);
        HostRecord::actions.push_back(text);
        if (!HostRecord::quit_at_action.empty() && HostRecord::quit_at_action == text) request_cancel();
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND || message == kMessageCloseWizard) HostRecord::posted.push_back({message, wparam});
    return DefWindowProcA(window, message, wparam, lparam);
}

// The frame's Cancel answered Yes while the worker is still inside the step
// that moved the bar.
LRESULT CALLBACK progress_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != PBM_SETPOS) return DefWindowProcA(window, message, wparam, lparam);
    HostRecord::positions.push_back(wparam);
    // Counted after the append, so the first call is 1 and a setting of 0 never matches.
    int call = int(HostRecord::positions.size());
    if (HostRecord::quit_at_position_call == call ||
        (HostRecord::quit_at_position_call == kQuitAtCompleteFiles && wparam == 100)) {
        request_cancel();
    }
    return 0;
}

void register_class(const char* name, WNDPROC procedure) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = name;
    window_class.hInstance = GetModuleHandleA(nullptr);
    // Every SetUp registers again; a repeated name is refused and the first registration, with the
    // same procedure, stays in force.
    RegisterClassA(&window_class);
}

HWND make_child(const char* window_class, HWND parent, int id) {
    // For a child window the menu argument carries the control id, by which the page's controls
    // are looked up.
    return CreateWindowExA(0, window_class, "", WS_CHILD, 0, 0, 300, 20, parent, HMENU(INT_PTR(id)), nullptr,
                           nullptr);
}

// Serves the worker's sent messages; true when the thread ended meanwhile.
bool serve_until(HANDLE thread, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        // With 150 milliseconds asked and 40 gone, 110 are left; at 160 gone the wait is 0 and
        // only polls. The unsigned difference stays right when the tick count wraps.
        DWORD left = milliseconds == INFINITE ? INFINITE : (elapsed >= milliseconds ? 0 : milliseconds - elapsed);
        DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, left, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        // Tested only after the queue is drained, so messages the worker posted just before ending
        // are still recorded.
        if (woken == WAIT_OBJECT_0) return true;
        // An infinite wait cannot time out, so there false means that a gate cancel is pending.
        if (woken == WAIT_TIMEOUT || cancel_pending) return false;
    }
}

}  // namespace

std::vector<Posted> HostRecord::posted;
std::vector<WPARAM> HostRecord::positions;
int HostRecord::quit_at_position_call = 0;
std::string HostRecord::quit_at_action;
bool HostRecord::cancel_through_gate = false;
std::function<void()> HostRecord::at_cancel;
DWORD HostRecord::worker_id = 0;
std::vector<std::string> HostRecord::actions;
std::string HostRecord::pending_at_quit;

bool exists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void WorkerHost::SetUp() {
    StartedStubTest::SetUp();
    ASSERT_TRUE(run_startup_stage(5));  // the temporary folder
    g_state.setup_caption = heap_copy_text("Demo Setup");
    g_state.product_name = heap_copy_text("CarrowWorkerProduct");
    g_state.install_ok = true;
    set_current_language(kDefaultLanguage);
    for (const auto& text : kActionTexts) store_text(kDefaultLanguage, kInstallingPageGroup, text.index, text.text);
    store_text(kDefaultLanguage, kErrorGroup, format::kErrorCreateRegistryKey, "key '%s' %s");
    base = std::string(g_state.temp_folder) + "\\carrow-worker-" + std::to_string(GetCurrentProcessId());
    // A folder left under the same process id would make the creation below fail.
    remove_folder_tree(base);
    ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    app = base + "\\App";
    set_variable("%InstallPath%", app.c_str());
    set_variable("%UninstallerFileName%", "uninstall.exe");
    make_host_windows();
    // Cleared after the windows exist, so nothing recorded while they were made counts as the
    // worker's.
    HostRecord::posted.clear();
    HostRecord::positions.clear();
    HostRecord::actions.clear();
    HostRecord::quit_at_position_call = 0;
    HostRecord::quit_at_action.clear();
    HostRecord::cancel_through_gate = false;
    HostRecord::at_cancel = nullptr;
    cancel_pending = false;
}

void WorkerHost::TearDown() {
    DestroyWindow(frame);
    // Closed before the folder is removed, since the handle does not share deletion and
    // package.exe would stay behind. It is null when reset_between_runs has already closed it.
    if (g_state.package_file) CloseHandle(g_state.package_file);
    g_state.package_file = nullptr;
    // The function may refer to locals of the test that has just ended.
    HostRecord::at_cancel = nullptr;
    remove_folder_tree(base);
    StartedStubTest::TearDown();
}

void WorkerHost::make_host_windows() {
    register_class("CarrowTestFrame", frame_procedure);
    register_class("CarrowTestProgress", progress_procedure);
    register_class("CarrowTestActionLine", action_line_procedure);
    frame = CreateWindowExA(0, "CarrowTestFrame", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    page = make_child("STATIC", frame, 0);
    make_child("CarrowTestActionLine", page, kControlActionLine);
    make_child("STATIC", page, kControlCurrentItem);
    make_child("CarrowTestProgress", page, kControlProgressBar);
    start_showing_current_items(page);
}

void WorkerHost::use_package(const std::vector<testpkg::GroupPlan>& groups) {
    testpkg::PackagePlan plan;
    plan.stub = testpkg::stand_in_stub(ArchivePackage::kStubSize);
    plan.entries = testpkg::entry_area(groups);
    plan.script = testpkg::end_marker();
    testpkg::Bytes bytes = testpkg::build_package(plan);
    // The header is parsed from memory, starting right behind the stub.
    g_state.archive = parse_archive_header(bytes.data() + ArchivePackage::kStubSize);
    std::string path = base + "\\package.exe";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // Reopened sharing reads only, so a table of cases must call reset_between_runs before the
    // next use_package can overwrite the file.
    g_state.package_file =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(g_state.package_file, INVALID_HANDLE_VALUE);
}

std::vector<testpkg::GroupPlan> WorkerHost::small_package() const {
    return {testpkg::GroupPlan{"%InstallPath%",
                               0,
                               0,
                               0,
                               {testpkg::file_entry("a.txt", 0, bytes_of("alpha")), testpkg::folder_entry("Docs", 0),
                                testpkg::file_entry("b.txt", 1, bytes_of("beta"), true)}}};
}

void WorkerHost::answer_cancel(HANDLE thread) {
    // Cleared first, or serve_until would return at once instead of waiting out the time.
    cancel_pending = false;
    EXPECT_FALSE(serve_until(thread, kSettleMilliseconds)) << "the worker passed the closed gate";
    // The first wait lets the worker leave its sent message and reach the gate; the second must
    // then add no records.
    size_t seen = HostRecord::positions.size() + HostRecord::actions.size();
    EXPECT_FALSE(serve_until(thread, kSettleMilliseconds)) << "the worker passed the closed gate";
    EXPECT_EQ(HostRecord::positions.size() + HostRecord::actions.size(), seen) << "the worker went on";
    // Ordered while the gate is still closed, so the stop is already waiting when the worker gets
    // through.
    order_worker_stop(HostRecord::worker_id);
    open_work_gate();
}

void WorkerHost::run_worker() {
    g_install_rollback = run_silent_rollback;
    // The id is stored before the pump first runs, so request_cancel always finds it set.
    HANDLE thread = CreateThread(nullptr, 0, install_worker, page, 0, &HostRecord::worker_id);
    ASSERT_NE(thread, nullptr);
    while (!serve_until(thread, INFINITE)) {
        if (cancel_pending) answer_cancel(thread);
    }
    CloseHandle(thread);
}

std::vector<std::string> WorkerHost::body_lines() const {
    std::vector<std::string> lines = recorded_log_lines();
    constexpr size_t kHeaderLines = 4;
    // Five recorded lines give the last one, four give none, and three come back whole.
    return lines.size() < kHeaderLines ? lines : std::vector<std::string>(lines.begin() + kHeaderLines, lines.end());
}

std::vector<std::string> WorkerHost::names_in(const std::string& folder) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A missing folder gives the same empty list as an empty one.
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void WorkerHost::reset_between_runs() {
    CloseHandle(g_state.package_file);
    g_state.package_file = nullptr;
    strlist_clear(g_state.pending_temp_names);
    strlist_clear(g_state.pending_targets);
    strlist_clear(g_state.pending_shared_flags);
    strlist_clear(g_state.log_lines);
    // A signal left from the previous case would make install_done true for a run that never
    // committed.
    ResetEvent(g_state.install_done);
    HostRecord::posted.clear();
    HostRecord::positions.clear();
    HostRecord::actions.clear();
}
