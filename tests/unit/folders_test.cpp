#include "engine/folders.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/message_box.h"
#include "frame/installer_state.h"
#include "engine_test_support.h"
#include "package/languages.h"
#include "stub_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t kErrorGroup = 0x70;

// Folders are made under a fresh folder of the temporary folder, removed
// with everything in it at the end.
class FolderCreationTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        g_state.setup_caption = heap_copy_text("Demo Setup");
        set_current_language(kDefaultLanguage);
        const struct {
            int index;
            const char* text;
        } texts[] = {
            {format::kErrorCreateFolder, "create '%s' %s"},
            {format::kErrorNoSubfolderRights, "no subfolder rights '%s' '%s'"},
            {format::kErrorFolderAccessDenied, "folder denied '%s' '%s'"},
            {format::kErrorDriveAccessDenied, "drive denied '%s' '%s'"},
            {format::kErrorNoFolderRightsOnDrive, "no rights on drive '%s' '%s'"},
        };
        for (const auto& t : texts) store_text(kDefaultLanguage, kErrorGroup, t.index, t.text);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        base = std::string(temp) + "carrow-folders-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(base.c_str(), nullptr));
    }
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(base.c_str());
        StartedStubTest::TearDown();
    }
    std::string under(const std::string& relative) { return base + "\\" + relative; }
    bool is_folder(const std::string& path) {
        DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    std::string base;
    std::vector<std::string> made;  // removed deepest first
};

TEST_F(FolderCreationTest, CreatesEachMissingLevelAndLogsIt) {
    made = {under("two"), under("two\\three")};
    EXPECT_EQ(create_folder_path(under("two\\three").c_str(), nullptr), 0u);
    EXPECT_TRUE(is_folder(under("two\\three")));
    EXPECT_EQ(recorded_log_lines(),
              (std::vector<std::string>{"a," + under("two"), "a," + under("two\\three")}));
    EXPECT_TRUE(shown().empty());
}

// With a trailing backslash, which tells the uninstaller that the folder was
// there before: removed when empty, never offered with what it holds.
TEST_F(FolderCreationTest, ExistingFolderIsLoggedForRemoval) {
    made = {under("kept")};
    ASSERT_TRUE(CreateDirectoryA(under("kept").c_str(), nullptr));
    EXPECT_EQ(create_folder_path((under("kept") + "\\").c_str(), nullptr), 0u);
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"a," + under("kept") + "\\"}));
}

// A folder the installation made keeps its one line when it is requested again.
TEST_F(FolderCreationTest, FolderMadeEarlierIsNotMarkedAsExisting) {
    made = {under("made")};
    EXPECT_EQ(create_folder_path(under("made").c_str(), nullptr), 0u);
    EXPECT_EQ(create_folder_path(under("made").c_str(), nullptr), 0u);
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"a," + under("made")}));
}

// A special folder spelt another way, with a step down and back up or in
// its short name, is still that folder: it gets no line, so no removal takes
// it away when it is empty. Other folders are logged as the system names them.
TEST_F(FolderCreationTest, FoldersAreLoggedAsTheSystemNamesThem) {
    const std::string special = under("Special Folder");
    made = {special, under("Other")};
    ASSERT_TRUE(CreateDirectoryA(special.c_str(), nullptr));
    ASSERT_GE(strlist_append(g_state.folder_paths, special.c_str()), 0);
    char short_name[MAX_PATH] = {};
    GetShortPathNameA(special.c_str(), short_name, MAX_PATH);
    for (const std::string& spelling : {special + "\\inner\\..", special + "\\.\\", std::string(short_name)}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(create_folder_path(spelling.c_str(), nullptr), 0u);
    }
    EXPECT_EQ(create_folder_path(under("Special Folder\\..\\Other").c_str(), nullptr), 0u);
    EXPECT_TRUE(is_folder(under("Other")));
    EXPECT_FALSE(is_folder(under("Special Folder\\inner")));
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"a," + under("Other")});
}

TEST_F(FolderCreationTest, DriveAloneCreatesNothing) {
    for (const char* path : {"C:", "C:\\"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(create_folder_path(path, nullptr), 0u);
    }
    EXPECT_TRUE(recorded_log_lines().empty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(FolderCreationTest, InvalidPathAsksWithTheSystemsMessage) {
    const struct {
        int answer;
        DWORD result;
    } cases[] = {{IDYES, 0}, {IDNO, ERROR_BAD_PATHNAME}};
    std::string path = under("st*r");
    std::string expected = "create '" + path + "' " + system_error_text(ERROR_BAD_PATHNAME);
    for (const auto& c : cases) {
        MessageRecorder::shown.clear();
        MessageRecorder::answer = c.answer;
        HWND owner = GetDesktopWindow();
        EXPECT_EQ(create_folder_path(path.c_str(), owner), c.result);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, expected);
        EXPECT_EQ(shown()[0].caption, "Demo Setup");
        EXPECT_EQ(shown()[0].owner, owner);
        EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONHAND));
    }
    EXPECT_TRUE(recorded_log_lines().empty());
}

// The build made these folders: one read-only for everyone, one that may
// be passed through but not listed. Wine runs as an ordinary user, so the
// refusals are the system's own.
TEST_F(FolderCreationTest, RefusedCreationAsksTheAccessQuestion) {
    const struct {
        std::string parent;
        const char* question;
        int answer;
        DWORD result;
    } cases[] = {
        {wine_path(CARROW_READ_ONLY_FOLDER), "no subfolder rights", IDYES, 0},
        {wine_path(CARROW_READ_ONLY_FOLDER), "no subfolder rights", IDNO, ERROR_ACCESS_DENIED},
        {wine_path(CARROW_UNLISTABLE_FOLDER), "folder denied", IDNO, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        std::string path = c.parent + "\\product";
        SCOPED_TRACE(path);
        MessageRecorder::shown.clear();
        MessageRecorder::answer = c.answer;
        EXPECT_EQ(create_folder_path(path.c_str(), nullptr), c.result);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, std::string(c.question) + " '" + path + "' '" + c.parent + "'");
        EXPECT_FALSE(is_folder(path));
    }
    EXPECT_TRUE(recorded_log_lines().empty());
}

}  // namespace
