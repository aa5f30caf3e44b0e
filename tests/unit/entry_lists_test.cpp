#include "engine/launches.h"
#include "engine/registrations.h"
#include "engine/run_lists.h"
#include "frame/installer_state.h"
#include "frame/variables.h"
#include "engine_test_support.h"
#include "stub_fixture.h"

#include <string>
#include <thread>
#include <vector>

namespace {

struct ComponentRecord {
    int register_calls;
    int ole_was_initialised;
    int text_calls;
    char first[64];
    char second[64];
};

// The started program writes on its own time; this waits for its line
// without any claim about how long it takes.
std::string wait_for_file(const std::string& path) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::string contents = read_file(path);
        if (!contents.empty()) return contents;
        Sleep(50);
    }
    return "";
}

class EntryListsTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        program = wine_path(CARROW_MARKER_PROGRAM);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "carrow-launch-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        for (const std::string& name : {"launched.txt", "one.txt", "two.txt", "three.txt"}) {
            DeleteFileA((folder + "\\" + name).c_str());
        }
        RemoveDirectoryA(folder.c_str());
        StartedStubTest::TearDown();
    }
    std::string marker(const char* name) { return folder + "\\" + name; }
    std::string program, folder;
};

TEST_F(EntryListsTest, WaitedProgramHasRunOnReturn) {
    std::string arguments = marker("one.txt");
    Launch launch = {program.c_str(), arguments.c_str(), "", true, false, 0};
    launch_entry(launch, {nullptr, nullptr});
    EXPECT_EQ(read_file(marker("one.txt")), "ran 5\n");
}

// Without the wait flag the launch returns while the program still waits for
// the event that only the test sets afterwards.
TEST_F(EntryListsTest, UnwaitedProgramRunsOnItsOwn) {
    std::string event_name = "carrow-go-" + std::to_string(GetCurrentProcessId());
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, event_name.c_str());
    std::string arguments = marker("one.txt") + " " + event_name;
    Launch launch = {program.c_str(), arguments.c_str(), "", false, false, 0};
    launch_entry(launch, {nullptr, nullptr});
    EXPECT_EQ(read_file(marker("one.txt")), "");
    SetEvent(go);
    EXPECT_EQ(wait_for_file(marker("one.txt")), "ran 5\n");
    CloseHandle(go);
}

TEST_F(EntryListsTest, WindowModeReachesTheProgram) {
    const struct {
        int window_mode;
        const char* line;
    } cases[] = {{0, "ran 5\n"}, {kLaunchMinimised, "ran 7\n"}, {kLaunchMaximised, "ran 3\n"}, {9, "ran 5\n"}};
    std::string arguments = marker("one.txt");
    for (const auto& c : cases) {
        DeleteFileA(arguments.c_str());
        Launch launch = {program.c_str(), arguments.c_str(), "", true, false, c.window_mode};
        launch_entry(launch, {nullptr, nullptr});
        EXPECT_EQ(read_file(arguments), c.line) << c.window_mode;
    }
}

TEST_F(EntryListsTest, EmptyFolderMeansTheInstallationFolder) {
    ASSERT_TRUE(set_variable("%InstallPath%", (folder + "\\").c_str()));
    Launch launch = {program.c_str(), "", "", true, false, 0};
    launch_entry(launch, {nullptr, nullptr});
    EXPECT_EQ(read_file(marker("launched.txt")), "ran 5\n");
}

TEST_F(EntryListsTest, OpenVerbHandsTheDocumentToTheShell) {
    Launch launch = {"OPEN", program.c_str(), folder.c_str(), true, false, 0};
    launch_entry(launch, {nullptr, nullptr});
    EXPECT_EQ(wait_for_file(marker("launched.txt")), "ran 5\n");
}

TEST_F(EntryListsTest, OnceEntriesRunOnceOverTwoWalks) {
    StrList& launches = g_state.start_launches;
    StrList& registrations = g_state.start_registrations;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
        std::string entry = program + "," + marker(name) + ",,1,1,0";
        strlist_append(launches, entry.c_str());
    }
    // The first walk alone runs all three: removing an entry must not make
    // the walk skip the one that moved into its place.
    for (int walk = 1; walk <= 2; ++walk) {
        run_entry_lists(launches, registrations, g_state.fields);
        EXPECT_EQ(strlist_count(launches), 0) << "walk " << walk;
        for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
            EXPECT_EQ(read_file(marker(name)), "ran 5\n") << name << ", walk " << walk;
        }
    }
}

class EntryListsComponentTest : public EntryListsTest {
protected:
    void SetUp() override {
        EntryListsTest::SetUp();
        library_path = wine_path(CARROW_TEST_COMPONENT);
        // Held loaded, so that what the component kept outlives each call.
        held = LoadLibraryA(library_path.c_str());
        ASSERT_NE(held, nullptr);
        auto get_record = reinterpret_cast<ComponentRecord* (*)()>(
            reinterpret_cast<void*>(GetProcAddress(held, "component_record")));
        ASSERT_NE(get_record, nullptr);
        record = get_record();
        *record = {};
    }
    void TearDown() override {
        if (held) FreeLibrary(held);
        EntryListsTest::TearDown();
    }
    std::string library_path;
    HMODULE held = nullptr;
    ComponentRecord* record = nullptr;
};

// On a thread of its own, where nothing initialised OLE before.
TEST_F(EntryListsComponentTest, RegisterServerIsCalledOnceWithOle) {
    HRESULT after = E_FAIL;
    std::thread caller([&] {
        LibraryCall call = {library_path.c_str(), "DllRegisterServer", "ignored", "too", true};
        call_library_function(call, {nullptr, nullptr});
        after = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(after)) CoUninitialize();
    });
    caller.join();
    EXPECT_EQ(record->register_calls, 1);
    EXPECT_EQ(record->ole_was_initialised, 1);
    EXPECT_EQ(after, S_OK);  // OLE was uninitialised again
    EXPECT_EQ(record->text_calls, 0);
}

TEST_F(EntryListsComponentTest, OtherFunctionGetsBothTextsInOrder) {
    std::string entry = library_path + ",take_texts,first text,second text,1";
    strlist_append(g_state.start_registrations, entry.c_str());
    run_entry_lists(g_state.start_launches, g_state.start_registrations, g_state.fields);
    run_entry_lists(g_state.start_launches, g_state.start_registrations, g_state.fields);
    EXPECT_EQ(record->text_calls, 1);
    EXPECT_STREQ(record->first, "first text");
    EXPECT_STREQ(record->second, "second text");
}

TEST_F(EntryListsComponentTest, MissingFunctionKeepsTheEntry) {
    std::string entry = library_path + ",no_such_function,,,1";
    strlist_append(g_state.start_registrations, entry.c_str());
    run_entry_lists(g_state.start_launches, g_state.start_registrations, g_state.fields);
    EXPECT_EQ(strlist_count(g_state.start_registrations), 1);
}

}  // namespace
