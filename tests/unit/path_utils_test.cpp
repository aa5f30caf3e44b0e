/*
 * Checks the path helpers against tables of inputs and expected results, first those that work on
 * text alone, then the two that ask the file system. The file tests build a small tree under a
 * root folder through make_folder and make_file, which note each path so that TearDown can remove
 * it. A parent folder has to be made before what lies in it.
 */
#include "frame/path_utils.h"

#include <string>

#include "heap_text.h"
#include "stub_fixture.h"

namespace {

using PathUtilsTest = StartedStubTest;

TEST_F(PathUtilsTest, StripSeparatorRemovesOneTrailingSeparator) {
    struct Case {
        const char* path;
        const char* stripped;
    } cases[] = {
        {"C:\\dir\\", "C:\\dir"}, {"C:\\dir\\\\", "C:\\dir\\"}, {"a/", "a"},
        {"abc", "abc"},           {"\\", ""},                   {"", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        // The helper shortens the text in place, so each case gets a writable copy. The string
        // object keeps its old length, so the check compares C text, which stops at the new end.
        strip_trailing_separator(path.data());
        EXPECT_STREQ(path.c_str(), c.stripped) << c.path;
    }
}

// The base name ends at the last dot of the name part: file.tar.gz gives file.tar, .profile gives
// an empty base, and the dot in C:\dir.x is ignored. A path without a separator is its own folder
// part.
TEST_F(PathUtilsTest, NameBaseAndFolderParts) {
    struct Case {
        const char* path;
        const char* name;
        const char* base;
        const char* folder;
    } cases[] = {
        {"C:\\a.b\\file.tar.gz", "file.tar.gz", "file.tar", "C:\\a.b"},
        {"C:\\dir.x\\noext", "noext", "noext", "C:\\dir.x"},
        {"file", "file", "file", "file"},
        {"C:\\dir\\", "", "", "C:\\dir"},
        {".profile", ".profile", "", ".profile"},
        {"\\\\server\\share\\a.txt", "a.txt", "a", "\\\\server\\share"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(name_part(c.path), c.name) << c.path;
        EXPECT_EQ(take_text(base_name(c.path)), c.base) << c.path;
        EXPECT_EQ(take_text(folder_part(c.path)), c.folder) << c.path;
    }
}

TEST_F(PathUtilsTest, JoinPathPutsOneBackslashBetweenOrTakesAnAbsolutePath) {
    struct Case {
        const char* folder;
        const char* relative;
        const char* joined;
    } cases[] = {
        {"C:\\App\\", "\\bin\\x.exe", "C:\\App\\bin\\x.exe"},
        {"C:\\App", "bin", "C:\\App\\bin"},
        {"C:\\App/", "bin", "C:\\App\\bin"},
        {"C:\\App", "", "C:\\App"},
        {"C:\\App\\", "\\", "C:\\App"},
        {"C:\\App\\\\", "\\\\x", "C:\\App\\\\\\x"},
        {"C:\\App", "D:\\x", "D:\\x"},
        {"C:\\App", "sub\\a:b", "sub\\a:b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(take_text(join_path(c.folder, c.relative)), c.joined)
            << c.folder << " + " << c.relative;
    }
}

// A drive letter with its colon may stand alone or be followed by a backslash; a network path must
// name both server and share. Empty parts between backslashes, a second colon and the forward
// slash are refused.
TEST_F(PathUtilsTest, ValidInstallationPathForms) {
    const char* valid[] = {
        "C:",
        "c:\\",
        "C:\\Program Files\\App",
        "z:\\a b\\c.d\\",
        "\\\\server\\share",
        "\\\\server\\share\\dir",
    };
    const char* invalid[] = {
        "",
        "C:x",
        "C:\\a\\\\b",
        "C:\\\\",
        "C:\\a:b",
        "C::",
        "1:\\",
        "C\\x",
        ":\\x",
        "\\dir",
        "\\\\server",
        "\\\\server\\",
        "\\\\\\server\\share",
        "\\\\server\\\\share",
        "\\\\server\\\xe9t\xe9",
        "\\\\server\\share:x",
        "C:\\a?b",
        "C:\\a*b",
        "C:\\a/b",
        "C:\\a<b",
        "C:\\a>b",
        "C:\\a|b",
    };
    for (const char* path : valid) EXPECT_TRUE(is_valid_installation_path(path)) << path;
    for (const char* path : invalid) EXPECT_FALSE(is_valid_installation_path(path)) << path;
    EXPECT_FALSE(is_valid_installation_path(nullptr));
}

// A folder tree in the temporary folder, removed when the test ends.
class PathUtilsFilesTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(CreateDirectoryA(root_.path().c_str(), nullptr));
    }
    void TearDown() override {
        // Newest first, since a folder can be removed only once it is empty and its contents were
        // made after it. DeleteFileA fails on a folder, which leads to the other call.
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
            if (!DeleteFileA(it->c_str())) RemoveDirectoryA(it->c_str());
        }
        RemoveDirectoryA(root_.path().c_str());
        StartedStubTest::TearDown();
    }
    std::string make_folder(const std::string& name) {
        std::string path = root_.path() + "\\" + name;
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        made_.push_back(path);
        return path;
    }
    std::string make_file(const std::string& name) {
        std::string path = root_.path() + "\\" + name;
        // CREATE_NEW fails if the name is taken. The handle is closed at once because, opened
        // without sharing, it would keep TearDown from deleting the file.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        CloseHandle(file);
        made_.push_back(path);
        return path;
    }
    const std::string& root() const { return root_.path(); }

private:
    TempFile root_{"paths"};
    std::vector<std::string> made_;
};

// With false only subfolders count, so a folder holding just a.txt passes for empty; with true the
// file counts as well. A missing folder is empty either way.
TEST_F(PathUtilsFilesTest, FolderIsEmptyCountsFilesOnlyWhenAsked) {
    std::string files_only = make_folder("files-only");
    make_file("files-only\\a.txt");
    std::string with_folder = make_folder("with-folder");
    make_folder("with-folder\\inner");
    std::string empty = make_folder("empty");
    struct Case {
        std::string folder;
        bool empty_of_folders;
        bool empty_of_entries;
    } cases[] = {
        {empty, true, true},
        {empty + "\\", true, true},
        {files_only, true, false},
        {files_only + "\\", true, false},
        {with_folder, false, false},
        {root() + "\\missing", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folder_is_empty(c.folder.c_str(), false), c.empty_of_folders) << c.folder;
        EXPECT_EQ(folder_is_empty(c.folder.c_str(), true), c.empty_of_entries) << c.folder;
    }
}

TEST_F(PathUtilsFilesTest, PathExistsForFilesFoldersAndDrives) {
    std::string file = make_file("present.txt");
    std::string folder = make_folder("present");
    const std::string existing[] = {file, folder, folder + "\\", folder + "/",
                                    "C:", "C:\\", "c:\\."};
    for (const std::string& path : existing) EXPECT_TRUE(path_exists(path.c_str())) << path;

    struct Missing {
        std::string path;
        DWORD error;
    } missing[] = {
        {root() + "\\absent.txt", ERROR_FILE_NOT_FOUND},
        {root() + "\\absent\\inner.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        // Cleared so that an older code cannot pass the check below. The expected code tells a
        // missing final name (file not found) from a missing folder before it (path not found).
        SetLastError(0);
        EXPECT_FALSE(path_exists(m.path.c_str())) << m.path;
        EXPECT_EQ(GetLastError(), m.error) << m.path;
    }
}

}  // namespace
