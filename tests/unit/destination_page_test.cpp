// The destination folder page: the check that refuses a folder, the space
// texts, the browser's tail rule, and the page itself with its drive label
// and the folder it saves.
#include "wizard/destination_page.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "engine_test_support.h"
#include "format/control_ids.h"
#include "format/error_texts.h"
#include "format/message_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "page_host.h"
#include "wizard/disk_space.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr uint8_t kMessageGroup = 0x60;
constexpr uint8_t kErrorGroup = 0x70;
constexpr UINT kErrorStyle = MB_OK | MB_ICONERROR;
constexpr char kPass[] = "";

std::string temp_folder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = temp;
    if (folder.back() == '\\') folder.pop_back();
    return folder;
}

// A drive letter that names no drive in this prefix; from the end of the
// alphabet, since the disk-full scenario maps Q: while other tests run.
char missing_drive() {
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Y'; letter > 'Q'; --letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    return 0;
}

std::string space_text(ULONGLONG bytes) {
    char text[kSpaceTextSize];
    format_free_space(bytes, text);
    return text;
}

class DestinationCheckTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        set_current_language(kDefaultLanguage);
        g_state.setup_caption = heap_copy_text("Demo Setup");
        store_text(kDefaultLanguage, kMessageGroup, format::kMessageInvalidInstallPath, "not a full path");
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorTargetDriveMissing, "no such drive");
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorNoRightsToAddFiles, "no files in %s");
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorNoRightsToAddFolders, "no folders in %s");
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorTargetDriveFull, "drive full");
        frame = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        DestroyWindow(frame);
        StartedStubTest::TearDown();
    }
    // The one message the check showed, or kPass when it passed silently.
    std::string check(const std::string& folder) {
        MessageRecorder::shown.clear();
        const bool passed = check_destination_folder(frame, folder.c_str());
        if (passed) return shown().empty() ? kPass : "passed with a message";
        if (shown().size() != 1) return "failed with " + std::to_string(shown().size()) + " messages";
        EXPECT_EQ(shown()[0].owner, frame);
        EXPECT_EQ(shown()[0].caption, "Demo Setup");
        EXPECT_EQ(shown()[0].style, kErrorStyle);
        return shown()[0].text;
    }

    HWND frame = nullptr;
};

// The read-only folder is the build's, unwritable for the user Wine runs as:
// an existing folder needs the right to add files, a new one the right to
// add folders in its deepest existing ancestor, which the message names.
TEST_F(DestinationCheckTest, RefusesWithTheReasonsMessage) {
    const std::string read_only = wine_path(CARROW_READ_ONLY_FOLDER);
    const std::string temp = temp_folder();
    const std::string no_drive = std::string(1, missing_drive()) + ":\\Programs\\App";
    const struct {
        std::string folder;
        std::string message;
    } cases[] = {
        {"", "not a full path"},
        {"Programs\\App", "not a full path"},
        {"C:\\App:Stream", "not a full path"},
        {no_drive, "no such drive"},
        {read_only, "no files in " + read_only},
        {read_only + "\\New\\Deeper", "no folders in " + read_only},
        {temp, kPass},
        {temp + "\\carrow-not-there\\App", kPass},
        {"C:\\", kPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(check(c.folder), c.message);
    }
}

// The required size is compared with the free bytes of the drive of the
// deepest existing folder. Drive C: has more room than the largest size a
// package can name, unless the host disk is nearly full.
TEST_F(DestinationCheckTest, ComparesTheRequiredSizeWithTheDrivesRoom) {
    const ULONGLONG free = free_bytes_on_drive('C');
    ASSERT_GT(free, 0u);
    const struct {
        uint32_t required;
        bool fits;
    } cases[] = {
        {1, true},
        {0xffffffffu, free >= 0xffffffffu},
    };
    for (const auto& c : cases) {
        g_state.archive.required_space = c.required;
        EXPECT_EQ(check("C:\\carrow-not-there\\App"), c.fits ? kPass : "drive full") << c.required;
    }
}

// A drive of 256 KiB, mapped into the prefix by tests/e2e/disk_full.sh,
// which names its letter in CARROW_SMALL_DRIVE.
TEST_F(DestinationCheckTest, RefusesASmallDriveALargeProduct) {
    const char* drive = std::getenv("CARROW_SMALL_DRIVE");
    if (!drive || !*drive) GTEST_SKIP() << "no small drive: tests/e2e/disk_full.sh mounts one";
    const std::string folder = std::string(drive) + "\\Demo";
    // The drive holds a file, as drives in use do.
    const std::string marker = std::string(drive) + "\\carrow-destination.txt";
    CloseHandle(CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    const struct {
        uint32_t required;
        const char* message;
    } cases[] = {
        {16 * 1024, kPass},
        {512 * 1024, "drive full"},
    };
    for (const auto& c : cases) {
        g_state.archive.required_space = c.required;
        EXPECT_EQ(check(folder), c.message) << c.required;
    }
    DeleteFileA(marker.c_str());
}

// Kilobytes below 1,000,000 KB, megabytes from there on; the required size
// stays in kilobytes.
TEST(DriveSpace, TextsSwitchToMegabytesAtAMillionKilobytes) {
    const struct {
        ULONGLONG bytes;
        const char* text;
    } cases[] = {
        {0, "0 Kb"},
        {1023, "0 Kb"},
        {999999ull * 1024, "999999 Kb"},
        {1000000ull * 1024, "976 Mb"},
        {5ull << 40, "5242880 Mb"},
    };
    for (const auto& c : cases) EXPECT_EQ(space_text(c.bytes), c.text) << c.bytes;
    char required[kSpaceTextSize];
    format_kilobytes(0xffffffffu, required);
    EXPECT_STREQ(required, "4194303 Kb");
}

TEST(DriveSpace, MissingDriveHasNoRoom) {
    EXPECT_GT(free_bytes_on_drive('C'), 0u);
    EXPECT_EQ(free_bytes_on_drive(missing_drive()), 0u);
}

using FolderTailTest = StartedStubTest;  // the private heap

// The tail is the product's folder name, the last part of %InstallPath%.
TEST_F(FolderTailTest, ChosenFolderGetsTheProductsFolderName) {
    const struct {
        const char* chosen;
        const char* tail;
        const char* result;
    } cases[] = {
        {"D:\\Programs", "Demo", "D:\\Programs\\Demo"},
        {"D:\\Programs\\demo", "Demo", "D:\\Programs\\demo"},
        {"D:\\", "Demo", "D:\\Demo"},
        {"Demo", "Demo", "Demo\\Demo"},
        {"D:\\Tools", "", "D:\\Tools"},
    };
    for (const auto& c : cases) {
        char* folder = folder_with_tail(c.chosen, c.tail);
        EXPECT_STREQ(folder, c.result) << c.chosen << " + " << c.tail;
        heap_free(folder);
    }
}

class DestinationPageTest : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        set_page_text(kDestinationPage, 6, "Free on %disk% drive:");
    }
    void type_folder(const char* folder) { SetDlgItemTextA(page, kControlFolderEdit, folder); }
};

// The folder loses one trailing backslash; the drive letter is shown upper
// case whatever was typed; the required size is whole kilobytes.
TEST_F(DestinationPageTest, ShowsTheFolderAndTheSpaceOfItsDrive) {
    for (uint32_t layout : kLayoutOffsets) {
        SCOPED_TRACE(layout);
        g_state.layout_offset = layout;
        g_state.archive.required_space = 5000;
        set_variable(kInstallPathVariable, "c:\\Program Files\\Demo\\");
        // Other tests write to the drive meanwhile: the page read it between.
        const std::string free_before = space_text(free_bytes_on_drive('C'));
        ASSERT_NE(create_page(kDestinationPage), nullptr);
        const std::string free_after = space_text(free_bytes_on_drive('C'));

        EXPECT_EQ(control_text(kControlFolderEdit), "c:\\Program Files\\Demo");
        EXPECT_EQ(control_text(kControlRequiredSpace), "4 Kb");
        EXPECT_EQ(control_text(kControlFreeSpaceLabel), "Free on C drive:");
        const std::string shown = control_text(kControlFreeSpace);
        EXPECT_TRUE(shown == free_before || shown == free_after) << shown << " not " << free_before;
        EXPECT_EQ(GetFocus(), GetDlgItem(page, kControlFolderEdit));
        DestroyWindow(page);
    }
}

// Only a letter that names an existing drive changes the label.
TEST_F(DestinationPageTest, TypingAnotherDriveUpdatesTheLabel) {
    set_variable(kInstallPathVariable, "C:\\Demo");
    ASSERT_NE(create_page(kDestinationPage), nullptr);
    const struct {
        std::string typed;
        const char* label;
    } cases[] = {
        {"z:\\Demo", "Free on Z drive:"},
        {std::string(1, missing_drive()) + ":\\Demo", "Free on Z drive:"},
        {"\\\\server\\share", "Free on Z drive:"},
        {"C:\\Demo", "Free on C drive:"},
    };
    for (const auto& c : cases) {
        type_folder(c.typed.c_str());
        EXPECT_EQ(control_text(kControlFreeSpaceLabel), c.label) << c.typed;
    }
}

// Saved without one trailing separator; an empty box keeps the old folder.
TEST_F(DestinationPageTest, SavesTheFolderWhenDestroyed) {
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"D:\\Other\\", "D:\\Other"},
        {"D:\\Other/", "D:\\Other"},
        {"", "C:\\Demo"},
    };
    for (const auto& c : cases) {
        set_variable(kInstallPathVariable, "C:\\Demo");
        ASSERT_NE(create_page(kDestinationPage), nullptr);
        type_folder(c.typed);
        DestroyWindow(page);
        EXPECT_STREQ(get_variable(kInstallPathVariable), c.saved) << c.typed;
    }
}

}  // namespace
