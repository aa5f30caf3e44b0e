// The install worker on its own thread, hosted by a stand-in for the wizard:
// a frame that records what the worker posts to it and an installing page
// with the three controls the worker drives. The test's thread keeps serving
// the worker's sent messages while it waits, as the wizard's must.
#include "engine/install_worker.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "archive_test_package.h"
#include "engine/registry.h"
#include "engine/restart_replacement.h"
#include "engine_test_support.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/message_box.h"
#include "frame/startup.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "package_writer.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;
using testpkg::GroupPlan;

constexpr uint8_t kInstallingPageGroup = 10;
constexpr uint8_t kErrorGroup = 0x70;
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
constexpr int kQuitAtCompleteFiles = -1;

struct Posted {
    UINT message;
    WPARAM wparam;
    bool operator==(const Posted& other) const { return message == other.message && wparam == other.wparam; }
};

// What the stand-in windows saw; they live on the test's thread.
struct HostRecord {
    static std::vector<Posted> posted;
    static std::vector<WPARAM> positions;
    static int quit_at_position_call;  // 1-based; kQuitAtCompleteFiles: at 100; 0: never
    static DWORD worker_id;
    static std::vector<std::string> actions;
    static std::string pending_at_quit;  // the first temporary name when the quit was posted
};
std::vector<Posted> HostRecord::posted;
std::vector<WPARAM> HostRecord::positions;
int HostRecord::quit_at_position_call = 0;
DWORD HostRecord::worker_id = 0;
std::vector<std::string> HostRecord::actions;
std::string HostRecord::pending_at_quit;

LRESULT CALLBACK action_line_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTEXT) HostRecord::actions.push_back(reinterpret_cast<const char*>(lparam));
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND || message == kMessageCloseWizard)
        HostRecord::posted.push_back({message, wparam});
    return DefWindowProcA(window, message, wparam, lparam);
}

// The frame's Cancel answered Yes: the quit is posted while the worker is
// still inside the step that moved the bar.
LRESULT CALLBACK progress_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != PBM_SETPOS) return DefWindowProcA(window, message, wparam, lparam);
    HostRecord::positions.push_back(wparam);
    int call = int(HostRecord::positions.size());
    bool quit = HostRecord::quit_at_position_call == call ||
                (HostRecord::quit_at_position_call == kQuitAtCompleteFiles && wparam == 100);
    if (!quit) return 0;
    // The worker waits in this call, so its lists hold still.
    const char* pending = strlist_get(g_state.pending_temp_names, 0);
    HostRecord::pending_at_quit = pending ? pending : "";
    PostThreadMessageA(HostRecord::worker_id, WM_QUIT, 0, 0);
    return 0;
}

void register_class(const char* name, WNDPROC procedure) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = name;
    window_class.hInstance = GetModuleHandleA(nullptr);
    RegisterClassA(&window_class);
}

HWND make_child(const char* window_class, HWND parent, int id) {
    return CreateWindowExA(0, window_class, "", WS_CHILD, 0, 0, 300, 20, parent, HMENU(INT_PTR(id)), nullptr,
                           nullptr);
}

bool exists(const char* path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

class InstallWorkerTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(run_startup_stage(5));  // the temporary folder
        g_state.setup_caption = heap_copy_text("Demo Setup");
        g_state.product_name = heap_copy_text("CarrowWorkerProduct");
        g_state.install_ok = true;
        set_current_language(kDefaultLanguage);
        for (const auto& text : kActionTexts)
            store_text(kDefaultLanguage, kInstallingPageGroup, text.index, text.text);
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorCreateRegistryKey, "key '%s' %s");
        base = std::string(g_state.temp_folder) + "\\carrow-worker-" + std::to_string(GetCurrentProcessId());
        remove_folder_tree(base);
        ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
        app = base + "\\App";
        set_variable("%InstallPath%", app.c_str());
        set_variable("%UninstallerFileName%", "uninstall.exe");
        make_host_windows();
        HostRecord::posted.clear();
        HostRecord::positions.clear();
        HostRecord::actions.clear();
        HostRecord::quit_at_position_call = 0;
    }
    void TearDown() override {
        DestroyWindow(frame);
        if (g_state.package_file) CloseHandle(g_state.package_file);
        g_state.package_file = nullptr;
        remove_folder_tree(base);
        StartedStubTest::TearDown();
    }
    void make_host_windows() {
        register_class("CarrowTestFrame", frame_procedure);
        register_class("CarrowTestProgress", progress_procedure);
        register_class("CarrowTestActionLine", action_line_procedure);
        frame = CreateWindowExA(0, "CarrowTestFrame", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                nullptr);
        page = make_child("STATIC", frame, 0);
        make_child("CarrowTestActionLine", page, kControlActionLine);
        make_child("STATIC", page, kControlCurrentItem);
        make_child("CarrowTestProgress", page, kControlProgressBar);
    }
    void use_package(const std::vector<GroupPlan>& groups) {
        testpkg::PackagePlan plan;
        plan.stub = testpkg::stand_in_stub(ArchivePackage::kStubSize);
        plan.entries = testpkg::entry_area(groups);
        plan.script = testpkg::end_marker();
        Bytes bytes = testpkg::build_package(plan);
        g_state.archive = parse_archive_header(bytes.data() + ArchivePackage::kStubSize);
        std::string path = base + "\\package.exe";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
        g_state.package_file =
            CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(g_state.package_file, INVALID_HANDLE_VALUE);
    }
    std::vector<GroupPlan> small_package() const {
        return {
            GroupPlan{"%InstallPath%",
                      0,
                      0,
                      0,
                      {testpkg::file_entry("a.txt", 0, bytes_of("alpha")), testpkg::folder_entry("Docs", 0),
                       testpkg::file_entry("b.txt", 1, bytes_of("beta"), true)}}};
    }
    static Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

    // Runs the worker to its end and takes what it posted to the frame.
    void run_worker() {
        HANDLE thread = CreateThread(nullptr, 0, install_worker, page, 0, &HostRecord::worker_id);
        ASSERT_NE(thread, nullptr);
        for (;;) {
            DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            if (woken == WAIT_OBJECT_0) break;
        }
        CloseHandle(thread);
    }
    bool install_done() const { return WaitForSingleObject(g_state.install_done, 0) == WAIT_OBJECT_0; }
    std::vector<std::string> body_lines() const {
        std::vector<std::string> lines = recorded_log_lines();
        constexpr size_t kHeaderLines = 4;
        return lines.size() < kHeaderLines
                   ? lines
                   : std::vector<std::string>(lines.begin() + kHeaderLines, lines.end());
    }
    std::vector<std::string> names_in(const std::string& folder) const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

    std::string base;
    std::string app;
    HWND frame = nullptr;
    HWND page = nullptr;
};

// A value naming an earlier variable needs a second pass; one naming itself
// grows on every pass, and the passes still end.
TEST_F(InstallWorkerTest, VariablePassesResolveEveryNameAndEnd) {
    add_variable("%Early%", "e");
    add_variable("%Middle%", "%Late%");
    add_variable("%Late%", "%Early%");
    add_variable("%Loop%", "x%Loop%");
    use_package(small_package());
    run_worker();

    EXPECT_STREQ(get_variable("%Middle%"), "e");
    EXPECT_STREQ(get_variable("%Late%"), "e");
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{WM_COMMAND, kControlNext}}));
}

// A shortcut slot: the mention mark, then the expanded entry.
std::string shortcut_slot(char mentions, const std::string& entry) {
    return std::string(1, char('0' + mentions)) + entry;
}

TEST_F(InstallWorkerTest, InstallsASmallPackageAndReportsTheCommit) {
    use_package(small_package());
    const std::string links = base + "\\Links";
    g_state.shortcut_choices[0].chosen = false;  // the program group
    strlist_append(g_state.shortcuts, shortcut_slot(0, links + "\\App.lnk," + app + "\\a.txt").c_str());
    strlist_append(g_state.shortcuts, shortcut_slot(1, links + "\\Group.lnk," + app + "\\a.txt").c_str());
    strlist_append(g_state.ini_entries, "%InstallPath%\\app.ini,Main,Key,Value");
    strlist_append(g_state.end_launches, "%InstallPath%\\a.txt");
    run_worker();

    EXPECT_EQ(read_file(app + "\\a.txt"), "alpha");
    EXPECT_EQ(read_file(app + "\\Docs\\b.txt"), "beta");
    char value[16] = {};
    GetPrivateProfileStringA("Main", "Key", "", value, sizeof value, (app + "\\app.ini").c_str());
    EXPECT_STREQ(value, "Value");
    EXPECT_EQ(names_in(links), std::vector<std::string>{"App.lnk"});
    const std::vector<std::string> expected = {
        "a," + app,   "b," + app + "\\a.txt",     "a," + app + "\\Docs",    "b," + app + "\\Docs\\b.txt",
        "a," + links, "h," + links + "\\App.lnk", "b," + app + "\\app.ini", "d," + app + "\\a.txt",
    };
    EXPECT_EQ(body_lines(), expected);
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{WM_COMMAND, kControlNext}}));
    ASSERT_FALSE(HostRecord::positions.empty());
    EXPECT_EQ(HostRecord::positions.back(), 100u);
    EXPECT_EQ(HostRecord::actions,
              (std::vector<std::string>{"Creating Start menu shortcut...", "Modifying INI files...",
                                        "Finishing setup..."}));
    EXPECT_TRUE(install_done());
    EXPECT_TRUE(g_state.install_ok);
    EXPECT_FALSE(g_state.restart_for_files);
    EXPECT_FALSE(exists(g_state.live_log_path));
    EXPECT_TRUE(shown().empty());
}

// Each item's data as the value holds it afterwards; a type outside the
// table writes nothing and records nothing.
TEST_F(InstallWorkerTest, WritesEveryRegistryValueType) {
    ScratchRegistryKey scratch("CarrowWorkerValues");
    use_package(small_package());
    const struct {
        const char* name;
        const char* type_and_data;
        DWORD type;
        Bytes stored;  // none with type REG_NONE
    } cases[] = {
        {"Text", "1,hello", REG_SZ, {'h', 'e', 'l', 'l', 'o', 0}},
        {"Expand",
         "2,%SystemRoot%",
         REG_EXPAND_SZ,
         {'%', 'S', 'y', 's', 't', 'e', 'm', 'R', 'o', 'o', 't', '%', 0}},
        {"Bytes", "3,0a1B", REG_BINARY, {0x0A, 0x1B}},
        {"HalfByte", "3,0a1", REG_BINARY, {0x0A, 0x10}},
        {"StopsAtNonDigit", "3,0aZZ", REG_BINARY, {0x0A}},
        {"Number", "4,0x10", REG_DWORD, {0x10, 0, 0, 0}},
        {"Multi", "7,a|b", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"TypeZero", "0,0x10", REG_SZ, {'0', 'x', '1', '0', 0}},
        {"Skipped", "5,x", REG_NONE, {}},
    };
    std::vector<std::string> expected_lines;
    for (const auto& c : cases) {
        std::string item = "1,\\" + scratch.path() + "\\," + c.name + "," + c.type_and_data;
        strlist_append(g_state.registry_entries, item.c_str());
        if (c.type != REG_NONE) expected_lines.push_back("c,1," + scratch.path() + "," + c.name);
    }
    run_worker();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD type = 0;
        DWORD size = 0;
        void* data = read_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), c.name, &type, &size);
        if (c.type == REG_NONE) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), c.stored);
        heap_free(data);
    }
    std::vector<std::string> value_lines;
    for (const std::string& line : body_lines()) {
        if (line.rfind("c,", 0) == 0) value_lines.push_back(line);
    }
    EXPECT_EQ(value_lines, expected_lines);
    EXPECT_EQ(HostRecord::actions,
              (std::vector<std::string>{"Creating registry entries...", "Finishing setup..."}));
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{WM_COMMAND, kControlNext}}));
}

// The quit reaches the worker while it is busy: in the files, or just after
// them, before the registry value. Either way the prefix is left as before.
TEST_F(InstallWorkerTest, CancelRollsBackAndClosesTheWizard) {
    const struct {
        const char* when;
        int quit_at_position_call;
    } cases[] = {
        {"during the files", 1},
        {"after the files", kQuitAtCompleteFiles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ScratchRegistryKey scratch("CarrowWorkerCancel");
        use_package(small_package());
        strlist_append(g_state.registry_entries, ("1," + scratch.path() + ",Value,1,x").c_str());
        HostRecord::posted.clear();
        HostRecord::positions.clear();
        HostRecord::quit_at_position_call = c.quit_at_position_call;
        run_worker();

        EXPECT_EQ(names_in(base), std::vector<std::string>{"package.exe"});
        EXPECT_EQ(read_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Value", nullptr), nullptr);
        EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
        EXPECT_FALSE(install_done());
        EXPECT_FALSE(exists(g_state.live_log_path));
        CloseHandle(g_state.package_file);
        g_state.package_file = nullptr;
        strlist_clear(g_state.registry_entries);
        strlist_clear(g_state.log_lines);
    }
}

// Root number 9 names no predefined key, so the key cannot be opened: the
// user's Yes goes on with the next item, No ends the installation uncommitted.
TEST_F(InstallWorkerTest, KeyFailureAsksWhetherToGoOn) {
    const struct {
        int answer;
        bool next_value_written;
        Posted posted;
    } cases[] = {
        {IDYES, true, {WM_COMMAND, kControlNext}},
        {IDNO, false, {kMessageCloseWizard, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ScratchRegistryKey scratch("CarrowWorkerKeyFailure");
        use_package(small_package());
        strlist_append(g_state.registry_entries, ("9," + scratch.path() + ",Lost,1,x").c_str());
        strlist_append(g_state.registry_entries, ("1," + scratch.path() + ",Next,1,x").c_str());
        MessageRecorder::shown.clear();
        MessageRecorder::answer = c.answer;
        HostRecord::posted.clear();
        g_state.install_ok = true;
        run_worker();

        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text.rfind("key '\\" + scratch.path() + "' ", 0), 0u) << shown()[0].text;
        EXPECT_EQ(shown()[0].caption, "Demo Setup");
        EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONHAND));
        void* next = read_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Next", nullptr);
        EXPECT_EQ(next != nullptr, c.next_value_written);
        heap_free(next);
        EXPECT_FALSE(g_state.install_ok);
        EXPECT_EQ(HostRecord::posted, std::vector<Posted>{c.posted});
        CloseHandle(g_state.package_file);
        g_state.package_file = nullptr;
        strlist_clear(g_state.registry_entries);
        strlist_clear(g_state.log_lines);
        ResetEvent(g_state.install_done);
        remove_folder_tree(app);
    }
}

struct ScheduledMove {
    static std::vector<std::pair<std::string, std::string>> moves;
    static bool record(const char* source, const char* target) {
        moves.emplace_back(source, target ? target : "");
        return true;
    }
};
std::vector<std::pair<std::string, std::string>> ScheduledMove::moves;

// A.txt is held open as a running program would, so it waits for the
// restart under a temporary name: the move is scheduled when the
// installation commits, and the temporary file deleted when it does not.
TEST_F(InstallWorkerTest, FilesInUseDecideTheRestart) {
    const struct {
        const char* what;
        bool restart_asked;
        int quit_at_position_call;
        bool restart_for_files;
        bool scheduled;
    } cases[] = {
        {"files alone", false, 0, true, true},
        {"restart asked anyway", true, 0, false, true},
        {"cancelled after the files", false, kQuitAtCompleteFiles, true, false},
    };
    DelayedMove previous_move = g_delayed_move;
    g_delayed_move = ScheduledMove::record;
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), nullptr));
    const std::string busy = app + "\\a.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE held = CreateFileA(busy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        use_package(small_package());
        MessageRecorder::answer = IDNO;  // not tried again: it goes under a temporary name
        ScheduledMove::moves.clear();
        HostRecord::posted.clear();
        HostRecord::quit_at_position_call = c.quit_at_position_call;
        g_state.restart_now = c.restart_asked;
        g_state.restart_required = false;
        g_state.finish_item_open[0] = g_state.finish_item_open[1] = true;
        run_worker();
        CloseHandle(held);

        EXPECT_EQ(g_state.restart_for_files, c.restart_for_files);
        EXPECT_TRUE(g_state.restart_now);
        EXPECT_EQ(g_state.restart_required, !c.restart_asked);
        EXPECT_EQ(g_state.finish_item_open[0], c.restart_asked);
        if (c.scheduled) {
            ASSERT_EQ(strlist_count(g_state.pending_targets), 1);
            ASSERT_EQ(ScheduledMove::moves.size(), 1u);
            EXPECT_EQ(ScheduledMove::moves[0].first, strlist_get(g_state.pending_temp_names, 0));
            EXPECT_EQ(ScheduledMove::moves[0].second, busy);
            DeleteFileA(ScheduledMove::moves[0].first.c_str());
        } else {
            EXPECT_TRUE(ScheduledMove::moves.empty());
            EXPECT_EQ(strlist_count(g_state.pending_temp_names), 0);
            EXPECT_EQ(strlist_count(g_state.pending_targets), 0);
            EXPECT_EQ(strlist_count(g_state.pending_shared_flags), 0);
            ASSERT_FALSE(HostRecord::pending_at_quit.empty());
            EXPECT_FALSE(exists(HostRecord::pending_at_quit.c_str()));
            EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
        }
        CloseHandle(g_state.package_file);
        g_state.package_file = nullptr;
        strlist_clear(g_state.pending_temp_names);
        strlist_clear(g_state.pending_targets);
        strlist_clear(g_state.pending_shared_flags);
        strlist_clear(g_state.log_lines);
        ResetEvent(g_state.install_done);
    }
    g_delayed_move = previous_move;
}

// The walk is refused before anything is placed, even the group that is
// sound; the installation ends as a failed one.
TEST_F(InstallWorkerTest, DamagedEntryAreaFailsWithTheDamagedMessage) {
    std::vector<GroupPlan> groups = small_package();
    GroupPlan broken{"%InstallPath%\\More", 0, 0, 0, {testpkg::file_entry("c.txt", 0, bytes_of("gamma"))}};
    broken.group_end_field = 0x7fffffff;
    groups.push_back(broken);
    use_package(groups);
    run_worker();

    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].caption, kProgramCaption);
    EXPECT_EQ(shown()[0].text, "The installer file is damaged!");
    EXPECT_EQ(shown()[0].style, UINT(MB_OK | MB_ICONHAND));
    EXPECT_EQ(shown()[0].owner, page);
    EXPECT_EQ(names_in(base), std::vector<std::string>{"package.exe"});
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
    EXPECT_FALSE(g_state.install_ok);
    EXPECT_FALSE(install_done());
}

}  // namespace
