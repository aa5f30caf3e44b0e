/*
 * Runs the start-up stages one by one and checks what each leaves in g_state, then checks that
 * shutdown_installer takes it all back. Stage 0 comes first in the tests that run stages, since it
 * creates the heap and the lists that the others fill. Stage 6 opens the file named by
 * program_path, so that must be set beforehand, by stage 3 or by the test. Failures show up as
 * recorded message boxes.
 */
#include <string>

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/shutdown.h"
#include "program/startup.h"
#include "stub_fixture.h"

namespace {

// Built on StubTest and not on StartedStubTest, because the tests here run the stages themselves.
class StartupTest : public StubTest {};

// The timeout of 0 makes this a question about the present state; it does not wait for the event.
bool is_set(HANDLE event) { return WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// A list without an array was never created, so one null among the tables is enough for false.
bool every_table_created(const TextTables& tables) {
    for (const StrList& table : tables) {
        if (!table.array) return false;
    }
    return true;
}

TEST_F(StartupTest, StageZeroCreatesTheCoreResources) {
    ASSERT_TRUE(run_startup_stage(0));
    EXPECT_TRUE(shown().empty());
    EXPECT_NE(g_state.heap, nullptr);
    EXPECT_EQ(g_state.module, GetModuleHandleA(nullptr));
    EXPECT_EQ(g_state.rich_edit, nullptr);  // only the wizard loads it
    EXPECT_NE(g_state.thread_token, nullptr);
    // The two events for finished work start unset, while the gate starts set, so work may pass it
    // from the beginning.
    EXPECT_FALSE(is_set(g_state.install_done));
    EXPECT_FALSE(is_set(g_state.uninstall_done));
    EXPECT_TRUE(is_set(g_state.work_gate));
    EXPECT_NE(g_state.offered_languages, nullptr);
    EXPECT_NE(g_state.fields.array, nullptr);
    EXPECT_NE(g_state.folder_paths.array, nullptr);
    EXPECT_NE(g_state.log_lines.array, nullptr);
    EXPECT_TRUE(every_table_created(g_state.message_texts));
    EXPECT_TRUE(every_table_created(g_state.error_texts));
    EXPECT_TRUE(every_table_created(g_state.button_texts));
    for (const PageRecord& page : g_state.pages) {
        EXPECT_TRUE(every_table_created(page.texts));
        EXPECT_NE(page.launches.array, nullptr);
        EXPECT_NE(page.registrations.array, nullptr);
    }
    EXPECT_EQ(g_state.exit_page, -1);
}

TEST_F(StartupTest, LoadsEachWindowLibraryOnceAndOnlyWhenAsked) {
    ASSERT_TRUE(run_startup_stage(0));
    struct Case {
        bool (*load)();
        HMODULE* slot;
        const char* file;
    } cases[] = {
        {load_common_controls, &g_state.common_controls, "comctl32.dll"},
        {load_rich_edit_library, &g_state.rich_edit, "riched32.dll"},
    };
    for (const Case& c : cases) {
        // Stage 0 must not have loaded the library. The second load below has to succeed as well
        // and leave the same handle in the slot.
        EXPECT_EQ(*c.slot, nullptr) << c.file;
        ASSERT_TRUE(c.load()) << c.file;
        const HMODULE loaded = *c.slot;
        EXPECT_EQ(loaded, GetModuleHandleA(c.file));
        ASSERT_TRUE(c.load()) << c.file;
        EXPECT_EQ(*c.slot, loaded) << c.file;
    }
    EXPECT_TRUE(shown().empty());
}

TEST_F(StartupTest, ShutdownReleasesEverythingStageZeroMade) {
    ASSERT_TRUE(run_startup_stage(0));
    ASSERT_TRUE(load_common_controls());
    ASSERT_TRUE(load_rich_edit_library());
    // Stage 3 has to come before stage 6, which opens the file that program_path names.
    ASSERT_TRUE(run_startup_stage(3));
    ASSERT_TRUE(run_startup_stage(6));
    shutdown_installer();
    EXPECT_EQ(g_state.heap, nullptr);
    EXPECT_EQ(g_state.rich_edit, nullptr);
    EXPECT_EQ(g_state.work_gate, nullptr);
    EXPECT_EQ(g_state.thread_token, nullptr);
    // One table deep inside the page records is checked as a sample of them all.
    EXPECT_EQ(g_state.pages[12].texts[97].array, nullptr);
    EXPECT_EQ(g_state.program_path, nullptr);
    // The value for no open file is INVALID_HANDLE_VALUE and not null, as CreateFile reports it.
    EXPECT_EQ(g_state.package_file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(g_state.common_controls, nullptr);
    shutdown_installer();  // and again: nothing left to release
}

TEST_F(StartupTest, ShutdownIsSafeWithOnlySomeResources) {
    // Only the heap exists here, so the shutdown has to pass over every other resource that was
    // not made.
    g_state.heap = HeapCreate(0, 0, 0);
    shutdown_installer();
    EXPECT_EQ(g_state.heap, nullptr);
}

TEST_F(StartupTest, StageTwoNamesLanguagesByTheirFirstWord) {
    ASSERT_TRUE(run_startup_stage(0));
    EXPECT_TRUE(run_startup_stage(2));
    // The position in the list is the Windows primary language number: 9 is English and 7 is
    // German. Number 0 is the neutral language and has no name.
    EXPECT_STREQ(strlist_get(g_state.language_names, 9), "English");
    EXPECT_STREQ(strlist_get(g_state.language_names, 7), "German");
    EXPECT_EQ(strlist_get(g_state.language_names, 0), nullptr);
    int named = 0;
    for (int id = 1; id < kLanguageCount; ++id) {
        const char* name = strlist_get(g_state.language_names, id);
        if (!name) continue;
        ++named;
        EXPECT_EQ(std::string(name).find(' '), std::string::npos) << id;
    }
    // How many languages have a name depends on the system, so only a lower limit is checked.
    EXPECT_GT(named, 30);
}

TEST_F(StartupTest, PathStagesGiveFoldersWithoutTrailingSeparators) {
    ASSERT_TRUE(run_startup_stage(0));
    ASSERT_TRUE(run_startup_stage(5));
    ASSERT_TRUE(run_startup_stage(3));
    ASSERT_TRUE(run_startup_stage(4));
    char expected[MAX_PATH];
    GetModuleFileNameA(nullptr, expected, MAX_PATH);
    EXPECT_STREQ(g_state.program_path, expected);
    std::string folder = g_state.program_folder;
    // Comparing one character more than the folder's length shows two things at once: the folder
    // is the start of the program path, and it has no separator of its own. For "C:\t\a.exe" and
    // "C:\t" both sides are "C:\t\".
    EXPECT_EQ(std::string(expected).substr(0, folder.size() + 1), folder + "\\");
    std::string temp = g_state.temp_folder;
    ASSERT_FALSE(temp.empty());
    EXPECT_NE(temp.back(), '\\');
    EXPECT_NE(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(StartupTest, StageSixOpensTheProgramFileForReading) {
    ASSERT_TRUE(run_startup_stage(0));
    ASSERT_TRUE(run_startup_stage(3));
    ASSERT_TRUE(run_startup_stage(6));
    char magic[2] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(g_state.package_file, magic, 2, &read, nullptr));
    // Windows programs begin with these two letters. The array has no terminator, so the length is
    // given.
    EXPECT_EQ(std::string(magic, 2), "MZ");
}

TEST_F(StartupTest, StageSixFailsWithItsMessageForAMissingFile) {
    ASSERT_TRUE(run_startup_stage(0));
    // The path has to be a copy on the installer's heap like the one it stands in for, which is
    // why stage 0 runs first.
    g_state.program_path = heap_copy_text("C:\\no\\such\\program.exe");
    EXPECT_FALSE(run_startup_stage(6));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Error opening itself.");
    EXPECT_EQ(shown()[0].caption, "Carrowsetup");
    EXPECT_EQ(shown()[0].style, UINT(MB_ICONHAND));
}

}  // namespace
