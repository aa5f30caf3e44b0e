// The install worker run to its end under the stand-in wizard.
#include "install_worker_host.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/restart_replacement.h"
#include "engine_test_support.h"
#include "frame/heap.h"
#include "frame/message_box.h"
#include "frame/registry.h"
#include "frame/variables.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;
using testpkg::GroupPlan;

class InstallWorkerTest : public WorkerHost {};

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

// Values that double on every pass would reach millions of characters: the
// passes stop with the values as they stand once one has grown that far.
TEST_F(InstallWorkerTest, VariablePassesStopWhenAValueNeverStopsGrowing) {
    for (int i = 0; i < 26; ++i) add_variable("%Twice%", "%Twice%%Twice%");
    use_package(small_package());
    run_worker();

    EXPECT_LT(lstrlenA(get_variable("%Twice%")), 4 * kExpansionGrowthLimit);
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

// A variable's commas stay within the field it fills: the INI file keeps
// its whole name. A removal entry that they would cut when the log is read
// back is left out of the log rather than run on a cut path.
TEST_F(InstallWorkerTest, CommasFromVariablesNeverCutAnEntry) {
    add_variable("%Odd%", "odd, name");
    use_package(small_package());
    strlist_append(g_state.ini_entries, "%InstallPath%\\%Odd%.ini,Main,Key,Value");
    strlist_append(g_state.end_launches, "%InstallPath%\\%Odd%.exe");
    strlist_append(g_state.end_launches, "%InstallPath%\\a.txt");
    ScratchRegistryKey scratch("CarrowWorkerCommas");
    const std::string key = scratch.path();
    strlist_append(g_state.registry_entries, ("1," + key + "\\%Odd%,Value,1,data").c_str());
    strlist_append(g_state.registry_entries, ("1," + key + ",%Odd%,1,data").c_str());
    run_worker();

    char value[16] = {};
    GetPrivateProfileStringA("Main", "Key", "", value, sizeof value, (app + "\\odd, name.ini").c_str());
    EXPECT_STREQ(value, "Value");
    for (const auto& [where, name] : {std::pair<std::string, const char*>{key + "\\odd, name", "Value"},
                                      std::pair<std::string, const char*>{key, "odd, name"}}) {
        char* data = static_cast<char*>(read_registry_value(HKEY_CURRENT_USER, where.c_str(), name, nullptr));
        EXPECT_STREQ(data, "data") << where << " " << name;
        heap_free(data);
    }
    // The scratch key was made by the first item; the cut names never reach the log.
    const std::vector<std::string> lines = body_lines();
    const std::vector<std::string> tail(lines.end() - 3, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"e,1," + key, "b," + app + "\\odd, name.ini", "d," + app + "\\a.txt"}));
}

// The system keeps an INI file named without a folder in the Windows folder,
// whatever the current folder: one that was there is changed and never taken
// for this product's; a new one is logged where it is.
TEST_F(InstallWorkerTest, AnIniFileWithoutAFolderIsJudgedInTheWindowsFolder) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string id = std::to_string(GetCurrentProcessId());
    const std::string existing = "carrow-there-" + id + ".ini", fresh = "carrow-new-" + id + ".ini";
    const std::string there = std::string(windows) + "\\" + existing, made = std::string(windows) + "\\" + fresh;
    DeleteFileA(made.c_str());
    ASSERT_TRUE(WritePrivateProfileStringA("Theirs", "Kept", "yes", there.c_str()));
    use_package(small_package());
    strlist_append(g_state.ini_entries, (existing + ",Main,Key,Value").c_str());
    strlist_append(g_state.ini_entries, (fresh + ",Main,Key,Value").c_str());
    run_worker();

    char value[16] = {};
    GetPrivateProfileStringA("Theirs", "Kept", "", value, sizeof value, there.c_str());
    EXPECT_STREQ(value, "yes");
    const std::vector<std::string> lines = body_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b," + there), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b," + made), 1);
    DeleteFileA(there.c_str());
    DeleteFileA(made.c_str());
}

// A file named by a path from the current folder is logged by its whole
// path: the removal starts in some other folder.
TEST_F(InstallWorkerTest, AnIniFileOfARelativePathIsLoggedWhole) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, current);
    ASSERT_TRUE(SetCurrentDirectoryA(base.c_str()));
    ASSERT_TRUE(CreateDirectoryA("sub", nullptr));
    use_package(small_package());
    strlist_append(g_state.ini_entries, "sub\\relative.ini,Main,Key,Value");
    MessageRecorder::answer = IDYES;  // the folder path is not a full one
    run_worker();
    SetCurrentDirectoryA(current);

    const std::vector<std::string> lines = body_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "b," + base + "\\sub\\relative.ini"), 1);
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

// Values that go back and forth between keys each land under their own
// key, and every key the phase made is logged once, when it was made.
TEST_F(InstallWorkerTest, ValuesAlternatingBetweenKeysLandUnderTheirOwn) {
    ScratchRegistryKey scratch("CarrowWorkerKeys");
    use_package(small_package());
    const struct {
        const char* key;
        const char* name;
    } cases[] = {{"A", "One"}, {"A\\Sub", "Two"}, {"A", "Three"}, {"B", "Four"}, {"A", "Five"}, {"a", "Six"}};
    std::vector<std::string> expected_values;
    for (const auto& c : cases) {
        std::string key = scratch.path() + "\\" + c.key;
        strlist_append(g_state.registry_entries, ("1," + key + "," + c.name + ",1," + c.name).c_str());
        expected_values.push_back("c,1," + key + "," + c.name);
    }
    run_worker();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = scratch.path() + "\\" + c.key;
        DWORD type = 0;
        DWORD size = 0;
        void* data = read_registry_value(HKEY_CURRENT_USER, key.c_str(), c.name, &type, &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(static_cast<const char*>(data)), c.name);
        heap_free(data);
    }
    const std::string below = "e,1," + scratch.path() + "\\";
    std::vector<std::string> value_lines;
    std::vector<std::string> key_lines;
    for (const std::string& line : body_lines()) {
        if (line.rfind("c,", 0) == 0) value_lines.push_back(line);
        if (line.rfind(below, 0) == 0) key_lines.push_back(line);
    }
    EXPECT_EQ(value_lines, expected_values);
    EXPECT_EQ(key_lines, (std::vector<std::string>{below + "A", below + "A\\Sub", below + "B"}));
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
        reset_between_runs();
        strlist_clear(g_state.registry_entries);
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
        reset_between_runs();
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
