// What an installation keeps of the things it replaces: a rollback puts them
// back as they were, a commit deletes the kept files, and a live log that a
// killed run left is rolled back only for its own product.
#include <gtest/gtest.h>

#include "engine/install_log.h"
#include "engine/kept_originals.h"
#include "frame/registry.h"
#include "frame/variables.h"
#include "uninstall/silent_rollback.h"
#include "uninstall_test_support.h"

namespace {

constexpr int kCurrentUserRoot = 1;
constexpr char kProduct[] = "CarrowKeptProduct";

class KeptOriginalsTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        g_state.product_title = heap_copy_text("Kept Product");
        g_state.product_name = heap_copy_text(kProduct);
        set_variable("%InstallPath%", root.c_str());
        set_variable("%UninstallerFileName%", "uninstall.exe");
        start_install_log();
        g_state.transactional = true;
    }
    void TearDown() override {
        finish_install_log(true);
        settle_kept_originals(false);
        UninstallTest::TearDown();
    }

    // A file with its own content, attributes and last write time.
    void plant(const std::string& relative, const std::string& content, DWORD attributes) {
        write_text_file(path(relative), content);
        HANDLE file = CreateFileA(path(relative).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        SetFileTime(file, nullptr, nullptr, &kPlantedTime);
        CloseHandle(file);
        SetFileAttributesA(path(relative).c_str(), attributes);
    }
    void expect_planted(const std::string& relative, const std::string& content, DWORD attributes) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        ASSERT_TRUE(GetFileAttributesExA(path(relative).c_str(), GetFileExInfoStandard, &data)) << relative;
        EXPECT_EQ(read_file(path(relative)), content) << relative;
        EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), attributes) << relative;
        EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &kPlantedTime), 0) << relative;
    }
    // The files of the scratch folder whose names the program keeps under.
    std::vector<std::string> kept_names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(path("CRW*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }
    // Replaces the file as the file phase does once it is kept.
    void replace(const std::string& relative) {
        SetFileAttributesA(path(relative).c_str(), FILE_ATTRIBUTE_NORMAL);
        write_text_file(path(relative), "new");
    }

    static constexpr FILETIME kPlantedTime = {0x2A3B4C00, 0x01D70000};
};

TEST_F(KeptOriginalsTest, RollbackPutsBackFilesAndValuesAfterTheRemoval) {
    ScratchRegistryKey scratch("CarrowKept");
    const DWORD old_data = 7;
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Number, with comma", REG_DWORD,
                                   &old_data, sizeof old_data),
              ERROR_SUCCESS);
    plant("moved.txt", "old moved", FILE_ATTRIBUTE_READONLY);
    plant("copied.ini", "old copied", FILE_ATTRIBUTE_HIDDEN);

    char* kept = nullptr;
    ASSERT_EQ(keep_original_file(path("moved.txt").c_str(), KeepBy::move, &kept), ERROR_SUCCESS);
    EXPECT_FALSE(exists(path("moved.txt")));
    write_text_file(path("moved.txt"), "new");
    heap_free(kept);
    ASSERT_EQ(keep_changed_file_once(path("copied.ini").c_str(), true), ERROR_SUCCESS);
    replace("copied.ini");
    ASSERT_EQ(keep_changed_file_once(path("copied.ini").c_str(), true), ERROR_SUCCESS);  // the first copy stays
    keep_original_value(kCurrentUserRoot, scratch.path().c_str(), "Number, with comma");
    const char new_data[] = "new";
    write_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Number, with comma", REG_SZ, new_data,
                         sizeof new_data);
    record_log_line(kLogFile, path("added.txt").c_str(), true, false);
    write_text_file(path("added.txt"), "added");
    EXPECT_EQ(kept_names().size(), 2u);
    finish_install_log(false);
    settle_kept_originals(false);

    run_silent_rollback();

    expect_planted("moved.txt", "old moved", FILE_ATTRIBUTE_READONLY);
    expect_planted("copied.ini", "old copied", FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(exists(path("added.txt")));
    EXPECT_TRUE(kept_names().empty());
    DWORD type = 0, size = 0;
    void* value = read_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Number, with comma", &type, &size);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(size, sizeof old_data);
    EXPECT_EQ(*static_cast<DWORD*>(value), old_data);
    heap_free(value);
}

TEST_F(KeptOriginalsTest, CommitDeletesTheKeptFilesAndLeavesTheNewOnes) {
    plant("moved.txt", "old moved", FILE_ATTRIBUTE_READONLY);
    char* kept = nullptr;
    ASSERT_EQ(keep_original_file(path("moved.txt").c_str(), KeepBy::copy, &kept), ERROR_SUCCESS);
    ASSERT_NE(kept, nullptr);
    expect_planted(std::string(kept).substr(root.size() + 1), "old moved", FILE_ATTRIBUTE_READONLY);
    heap_free(kept);
    replace("moved.txt");
    finish_install_log(true);
    settle_kept_originals(true);
    EXPECT_TRUE(kept_names().empty());
    EXPECT_EQ(read_file(path("moved.txt")), "new");
}

// An INI file the file phase placed new goes with the removal: no copy of
// it would outlive the rollback.
TEST_F(KeptOriginalsTest, FileThisRunPlacedNewIsNotKept) {
    record_log_line(kLogFile, path("placed.ini").c_str(), true, false);
    write_text_file(path("placed.ini"), "placed");
    EXPECT_EQ(keep_changed_file_once(path("placed.ini").c_str(), true), ERROR_SUCCESS);
    EXPECT_TRUE(kept_names().empty());
}

// A file kept and not replaced after all goes back at once.
TEST_F(KeptOriginalsTest, PutBackRestoresAFileMovedAside) {
    plant("moved.txt", "old moved", 0);
    char* kept = nullptr;
    ASSERT_EQ(keep_original_file(path("moved.txt").c_str(), KeepBy::move, &kept), ERROR_SUCCESS);
    put_back_original_file(kept, path("moved.txt").c_str());
    put_back_original_file(kept, path("moved.txt").c_str());  // nothing kept under the name any more
    heap_free(kept);
    expect_planted("moved.txt", "old moved", 0);
    EXPECT_TRUE(kept_names().empty());
}

// The live log a killed run left, with a kept file: only the product's own
// is rolled back, and a kept name outside the program's own is not moved.
TEST_F(KeptOriginalsTest, LeftLiveLogIsRolledBackForItsProductOnly) {
    plant("moved.txt", "old moved", 0);
    plant("other.txt", "someone else's", 0);
    char* kept = nullptr;
    ASSERT_EQ(keep_original_file(path("moved.txt").c_str(), KeepBy::move, &kept), ERROR_SUCCESS);
    heap_free(kept);
    write_text_file(path("moved.txt"), "new");
    record_live_only_line(kLogKeptFile, ("other.txt," + path("moved.txt")).c_str());
    finish_install_log(false);
    settle_kept_originals(false);
    uint32_t size = 0;
    heap_free(take_live_log_text(&size));  // as a killed run leaves it: the file alone
    const std::string live_log = g_state.live_log_path;

    EXPECT_FALSE(roll_back_left_live_log(live_log.c_str(), "CarrowOtherProduct"));
    EXPECT_EQ(read_file(path("moved.txt")), "new");
    EXPECT_TRUE(exists(live_log));
    EXPECT_TRUE(roll_back_left_live_log(live_log.c_str(), "carrowkeptproduct"));

    expect_planted("moved.txt", "old moved", 0);
    expect_planted("other.txt", "someone else's", 0);
    EXPECT_FALSE(exists(live_log));
    EXPECT_STREQ(g_state.product_title, "Kept Product");
}

}  // namespace
