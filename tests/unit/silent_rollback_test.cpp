// The rollback of a cancelled installation: the live log that the install
// log's own writer produced is replayed, and what was there before stays.
#include <gtest/gtest.h>

#include "engine/install_log.h"
#include "frame/registry.h"
#include "frame/variables.h"
#include "uninstall/silent_rollback.h"
#include "uninstall_test_support.h"

namespace {

// The number that stands for HKEY_CURRENT_USER at the start of key and value lines, as in "1,<key
// path>".
constexpr int kCurrentUserRoot = 1;

// Gives each test a named product, an install path and a live log that is already open. A test
// records what an installation would have made, finishes the log and then runs the rollback on it.
class SilentRollbackTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        g_state.product_title = heap_copy_text("Demo Product");
        g_state.product_name = heap_copy_text("CarrowRollbackProduct");
        set_variable("%InstallPath%", root.c_str());
        set_variable("%UninstallerFileName%", "uninstall.exe");
        start_install_log();
    }
    void TearDown() override {
        // This also runs after tests that have finished the log themselves, so finish_install_log
        // has to accept a log that is already finished.
        finish_install_log(true);
        UninstallTest::TearDown();
    }
    // The live flag marks what the installation made new and the rollback may remove. A file that
    // was only overwritten is recorded with false.
    void record(char kind, const std::string& text, bool live) { record_log_line(kind, text.c_str(), live, false); }
};

TEST_F(SilentRollbackTest, LeavesThePrefixAsBefore) {
    ScratchRegistryKey scratch("CarrowRollback");
    const std::string created_key = scratch.path() + "\\Created";
    // The size counts the terminator as well: "x" takes 2 bytes.
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Before", REG_SZ, "x", 2), ERROR_SUCCESS);
    make_folder("Existing");
    make_file("Existing\\old.txt");
    const std::string before_files[] = {path("Existing"), path("Existing\\old.txt")};

    // What an installation into the prefix records: new things live, the
    // file it overwrote not.
    record(kLogFolder, path("Existing"), true);
    // The folder name holds a comma, the character that separates the parts of key and value
    // lines, so the replay must not cut a file or folder path at it.
    record(kLogFolder, path("New, Folder"), true);
    make_folder("New, Folder");
    record(kLogFile, path("New, Folder\\app.exe"), true);
    make_file("New, Folder\\app.exe");
    record(kLogFile, path("Existing\\old.txt"), false);
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, created_key.c_str(), "Value", REG_SZ, "x", 2), ERROR_SUCCESS);
    // A key line is the root number and the path; the value line after it adds the value's name as
    // a third part, giving "1,<key path>,Value".
    record(kLogKey, std::to_string(kCurrentUserRoot) + "," + created_key, true);
    record(kLogValue, std::to_string(kCurrentUserRoot) + "," + created_key + ",Value", true);
    // With false the live log stays on disk, as the check below shows, and the rollback needs it
    // there.
    finish_install_log(false);
    // The path is copied before the rollback, so the later check that the file is gone does not
    // depend on what the state holds by then.
    const std::string live_log = g_state.live_log_path;
    ASSERT_TRUE(exists(live_log));

    run_silent_rollback();

    EXPECT_FALSE(exists(path("New, Folder")));
    for (const std::string& file : before_files) EXPECT_TRUE(exists(file)) << file;
    // This folder was recorded as live, but it still contains old.txt. The rollback therefore
    // cannot remove it and lists it as left over.
    EXPECT_EQ(list_texts(g_state.leftover_folders), std::vector<std::string>{path("Existing")});
    HKEY key;
    // Only the created key goes. Its parent and the value "Before" were there earlier and have to
    // survive, which the next read checks.
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, created_key.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    void* before = read_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Before", nullptr);
    EXPECT_NE(before, nullptr);
    // The value comes back in a block from the installer's heap, which the caller has to free.
    heap_free(before);
    EXPECT_FALSE(exists(live_log));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(g_state.log_text, nullptr);
    EXPECT_STREQ(g_state.product_name, "CarrowRollbackProduct");
}

// Where the live log breaks: it cannot be created at all, or it stops taking lines once the first
// folder has been written to it.
enum class LiveLogFailure { never_made, after_first_folder };

// The live log failing (a temporary folder without rights or room): the lines
// it did not take are kept in memory, and the rollback, like the search of
// the live log, finds the lines on either side of the failure.
TEST_F(SilentRollbackTest, UndoesEverythingWhenTheLiveLogFails) {
    for (LiveLogFailure failure : {LiveLogFailure::never_made, LiveLogFailure::after_first_folder}) {
        SCOPED_TRACE(failure == LiveLogFailure::never_made ? "never made" : "after the first folder");
        // Ends the log that SetUp or the previous round opened and empties the lines in memory, so
        // that each round finds only its own records.
        finish_install_log(true);
        strlist_clear(g_state.log_lines);
        char* temp_folder = g_state.temp_folder;
        // The live log is created in the temporary folder. Pointing that at a folder that does not
        // exist makes the creation fail, while an empty name gives the test's own root, where it
        // works. The original pointer is put back right after the start.
        g_state.temp_folder = heap_copy_text(path(failure == LiveLogFailure::never_made ? "missing" : "").c_str());
        start_install_log();
        heap_free(g_state.temp_folder);
        g_state.temp_folder = temp_folder;
        ASSERT_EQ(g_state.live_log_path == nullptr, failure == LiveLogFailure::never_made);
        record(kLogFolder, path("First"), true);
        make_folder("First");
        if (failure == LiveLogFailure::after_first_folder) {
            // With the handle closed and marked invalid, later lines cannot reach the file.
            // "First" is then in the live log on disk, and "Second" and its app.exe are only in
            // memory.
            CloseHandle(g_state.live_log);
            g_state.live_log = INVALID_HANDLE_VALUE;
        }
        record(kLogFolder, path("Second"), true);
        make_folder("Second");
        record(kLogFile, path("Second\\app.exe"), true);
        make_file("Second\\app.exe");
        // The search ignores case, so "FIRST" finds "First", but it respects the kind: "Second"
        // was recorded as a folder and is not found as a file.
        EXPECT_TRUE(is_in_live_log(kLogFolder, path("FIRST").c_str()));
        EXPECT_TRUE(is_in_live_log(kLogFile, path("Second\\app.exe").c_str()));
        EXPECT_FALSE(is_in_live_log(kLogFile, path("Second").c_str()));
        finish_install_log(false);

        run_silent_rollback();

        EXPECT_FALSE(exists(path("First")));
        EXPECT_FALSE(exists(path("Second")));
    }
}

TEST_F(SilentRollbackTest, SecondRollbackFindsNoLog) {
    record(kLogFolder, path("Made"), true);
    finish_install_log(false);
    run_silent_rollback();
    // The first rollback used up the log. A folder of the recorded name is made only now, so a
    // second replay of the same line would delete it, and its survival shows that nothing was
    // replayed.
    make_folder("Made");
    run_silent_rollback();
    EXPECT_TRUE(exists(path("Made")));
}

}  // namespace
