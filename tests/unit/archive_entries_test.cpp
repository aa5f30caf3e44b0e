/*
 * Checks where walk_archive_entries places the folders and files of an entry area. An
 * ArchivePackage supplies the area, and a Placement hands the walk callbacks that write down each
 * group folder and target path in order. The tests compare that list with the expected one, for
 * whole walks and for walks that are stopped or meet a malformed entry. One test calls
 * set_group_folder and entry_target_path directly to see how a target folder is expanded.
 */
#include "package/archive_entries.h"

#include <string>
#include <vector>

#include "archive_test_package.h"
#include "engine/special_folders.h"
#include "entry_area_writer.h"
#include "frame/installer_state.h"
#include "frame/variables.h"
#include "heap_text.h"
#include "stub_fixture.h"

namespace {

using testpkg::Bytes;
using testpkg::file_entry;
using testpkg::folder_entry;

// The folders and target paths a placement walk handed over, in order.
struct Placement {
    std::vector<std::string> lines;
    // An index into lines, group lines included; -1 matches no line, so the walk is not stopped.
    int stop_at = -1;

    // The callbacks capture nothing and get this object back through self, so the Placement must
    // outlive the walk.
    EntryPlacer placer() {
        return EntryPlacer{
            this,
            [](void* self, const FileGroup&, const char* folder) {
                static_cast<Placement*>(self)->lines.push_back(std::string("group ") + folder);
                return true;
            },
            [](void* self, const FileGroup&, const ArchiveEntry& entry, const char* path) {
                auto* placement = static_cast<Placement*>(self);
                placement->lines.push_back(std::string(entry.is_file() ? "file " : "folder ") + path);
                return int(placement->lines.size()) - 1 != placement->stop_at;
            },
        };
    }
};

class ArchiveEntriesTest : public StartedStubTest {
protected:
    std::string folder_path(int token) { return strlist_get(g_state.folder_paths, token); }
};

// The number after a name is its depth. Folder c at depth 0 takes the place of a and drops b, so m
// at depth 1 lands in C:\Prod\c. In the second group x has depth 1 with no folder before it and
// lands in the group folder itself.
TEST_F(ArchiveEntriesTest, EachEntryLandsUnderTheFoldersThatEncloseIt) {
    ASSERT_TRUE(add_variable("%InstallPath%", "C:\\Prod"));
    ArchivePackage package({{"%InstallPath%", 0, 0, 0,
                             {folder_entry("a", 0), folder_entry("b", 1), file_entry("n", 2, Bytes(4, 'n')),
                              folder_entry("c", 0), file_entry("m", 1, {}, true), file_entry("top", 0, {})}},
                            {"D:\\Other", 0, 0, 0,
                             {file_entry("x", 1, Bytes(2, 'x')), folder_entry("", 0), file_entry("y", 1, {})}},
                            {"D:\\Empty", 0, 0, 0, {}}});
    Placement placement;
    EXPECT_EQ(walk_archive_entries(package.area, placement.placer()), WalkResult::complete);
    EXPECT_EQ(placement.lines, (std::vector<std::string>{
                                   "group C:\\Prod",
                                   "folder C:\\Prod\\a",
                                   "folder C:\\Prod\\a\\b",
                                   "file C:\\Prod\\a\\b\\n",
                                   "folder C:\\Prod\\c",
                                   "file C:\\Prod\\c\\m",
                                   "file C:\\Prod\\top",
                                   // A fresh table for each group; empty levels add nothing.
                                   "group D:\\Other",
                                   "file D:\\Other\\x",
                                   "folder D:\\Other\\",
                                   "file D:\\Other\\y",
                                   "group D:\\Empty",
                               }));
}

TEST_F(ArchiveEntriesTest, TheTargetFolderTakesVariablesBeforeFolderTokens) {
    // The variable's value holds a folder token, which comes out expanded just when variables are
    // replaced first and tokens after them.
    ASSERT_TRUE(add_variable("%InstallPath%", "<Windows>\\Prod"));
    const std::string windows = folder_path(kWindowsToken);
    const std::string temp = folder_path(kTempToken);
    struct Case {
        const char* target_folder;
        std::string expanded;
    } cases[] = {
        {"%InstallPath%\\sub", windows + "\\Prod\\sub"},
        {"<Temp>\\%installpath%", temp + "\\" + windows + "\\Prod"},
        {"plain", "plain"},
    };
    StrList table{};
    // One table serves all the cases. The count of 1 after each set_group_folder shows that the
    // folder of the case before is gone.
    ASSERT_TRUE(create_path_components(table));
    for (const Case& c : cases) {
        ASSERT_TRUE(set_group_folder(table, c.target_folder));
        EXPECT_EQ(strlist_count(table), 1) << c.target_folder;
        EXPECT_EQ(take_text(entry_target_path(table, ArchiveEntry{0, 0, "name", 0, 0, {}, 0})),
                  c.expanded + "\\name");
    }
    strlist_destroy(table);
}

TEST_F(ArchiveEntriesTest, AStopEndsTheWalkAfterTheEntryThatAnsweredIt) {
    ArchivePackage package({{"T", 0, 0, 0, {folder_entry("a", 0), folder_entry("b", 0)}}, {"U", 0, 0, 0, {}}});
    Placement placement;
    placement.stop_at = 1;
    EXPECT_EQ(walk_archive_entries(package.area, placement.placer()), WalkResult::stopped);
    EXPECT_EQ(placement.lines, (std::vector<std::string>{"group T", "folder T\\a"}));
}

TEST_F(ArchiveEntriesTest, AMalformedEntryEndsTheWalkAsMalformed) {
    testpkg::GroupPlan group{"T", 0, 0, 0, {folder_entry("a", 0), file_entry("f", 0, Bytes(9, 'f'))}};
    // Group ends count from the archive start, and the first group follows the archive header. One
    // byte less than the true end cuts off the last content byte of f, so a is still placed and f
    // is not.
    group.group_end_field = format::kArchiveHeaderSize + uint32_t(testpkg::group_bytes(group, 0).size()) - 1;
    ArchivePackage package({group});
    Placement placement;
    EXPECT_EQ(walk_archive_entries(package.area, placement.placer()), WalkResult::malformed);
    EXPECT_EQ(placement.lines, (std::vector<std::string>{"group T", "folder T\\a"}));
}

}  // namespace
