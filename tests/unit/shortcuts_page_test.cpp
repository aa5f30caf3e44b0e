/*
 * Opens the real program group page as a dialog and checks how it shows and changes the shortcut
 * choices and the group name. Each test runs for the standard layout, with an edit box and a list,
 * and for the compact one, with a combo box. The fixture prepares g_state before a page is opened,
 * because the page reads it while it is created; the typed name is checked after the page is
 * closed.
 */
#include "engine/special_folders.h"
#include "frame/installer_state.h"
#include "frame/variables.h"
#include "package/shortcut_entries.h"
#include "stub_fixture.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_procedure.h"

#include <string>
#include <vector>

namespace {

constexpr int kShortcutsPage = 8;
// The layout offset is added to this, so the compact page is template 157.
constexpr int kStandardTemplate = 137;
constexpr int kCompactLayoutOffset = 20;
constexpr int kGroupBox = 1003, kDesktopBox = 1004, kQuickLaunchBox = 1005;
constexpr int kGroupEdit = 1018, kGroupList = 1019, kGroupCombo = 1021;

// A folder tree under the temporary folder, removed at the end.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name) : file_(name), path_(file_.path()) {
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    // RemoveDirectoryA removes empty folders only, so the folders go in reverse order of creation
    // and the root last.
    ~ScratchFolder() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it) RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(path_.c_str());
    }
    // A nested folder needs its parent added first, as CreateDirectoryA makes one level only.
    void add(const std::string& name) {
        made_.push_back(path_ + "\\" + name);
        CreateDirectoryA(made_.back().c_str(), nullptr);
    }
    const std::string& path() const { return path_; }

private:
    TempFile file_;
    std::string path_;
    std::vector<std::string> made_;
};

class ProgramGroupPageTest : public StartedStubTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        frame_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
        g_state.layout_offset = compact() ? kCompactLayoutOffset : 0;
        // The two menu folders are pointed at scratch folders, so the page lists what a test adds
        // and not the groups of the machine it runs on.
        strlist_set(g_state.folder_paths, kCommonProgramsToken, all_users_.path().c_str());
        strlist_set(g_state.folder_paths, kProgramsToken, current_user_.path().c_str());
        set_variable(kShortcutsGroupVariable, "Demo");
        for (ShortcutChoice& choice : g_state.shortcut_choices) choice = {true, true, true};
    }
    void TearDown() override {
        // The page goes before its parent frame, while g_state is still in place for whatever it
        // does on closing.
        if (page_) DestroyWindow(page_);
        DestroyWindow(frame_);
        StartedStubTest::TearDown();
    }

    bool compact() const { return GetParam(); }
    void open_page() {
        page_ = create_dialog(kStandardTemplate + g_state.layout_offset, frame_, page_procedure, kShortcutsPage);
        // A fatal failure only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test as well.
        ASSERT_NE(page_, nullptr);
    }
    void close_page() {
        DestroyWindow(page_);
        // Cleared so that TearDown does not destroy the same window again.
        page_ = nullptr;
    }
    HWND control(int id) const { return GetDlgItem(page_, id); }
    HWND text_control() const { return control(compact() ? kGroupCombo : kGroupEdit); }
    // Combo boxes and list boxes use different messages for the same questions. The entries come
    // back in the control's own order, which the tests rely on.
    std::vector<std::string> group_entries() const {
        const UINT count = compact() ? CB_GETCOUNT : LB_GETCOUNT;
        const UINT get = compact() ? CB_GETLBTEXT : LB_GETTEXT;
        HWND list = control(compact() ? kGroupCombo : kGroupList);
        std::vector<std::string> entries;
        for (int i = 0; i < SendMessageA(list, count, 0, 0); ++i) {
            char text[MAX_PATH] = {};
            SendMessageA(list, get, i, LPARAM(text));
            entries.push_back(text);
        }
        return entries;
    }
    std::string group_variable() const {
        const char* value = get_variable(kShortcutsGroupVariable);
        return value ? value : "(none)";
    }

    HWND frame_ = nullptr;  // a page is a child window
    HWND page_ = nullptr;
    ScratchFolder all_users_{"all-users-programs"};
    ScratchFolder current_user_{"user-programs"};
};

struct KindCase {
    // What the script provides; the next two fields are what the check box must show for it.
    bool exists, changeable;
    bool enabled, checked;
};

TEST_P(ProgramGroupPageTest, CheckBoxesFollowWhetherAKindExistsAndMayChange) {
    const KindCase cases[] = {
        {false, true, false, false},  // no entries: whatever the options say
        {true, false, false, true},   // made, and the user cannot stop it
        {true, true, true, true},
    };
    for (const KindCase& c : cases) {
        for (ShortcutChoice& choice : g_state.shortcut_choices) choice = {c.exists, c.exists, c.changeable};
        ASSERT_NO_FATAL_FAILURE(open_page());
        for (int id : {kGroupBox, kDesktopBox, kQuickLaunchBox}) {
            SCOPED_TRACE("check box " + std::to_string(id) + ", exists " + std::to_string(c.exists) +
                         ", changeable " + std::to_string(c.changeable));
            EXPECT_EQ(IsWindowEnabled(control(id)) != 0, c.enabled);
            EXPECT_EQ(IsDlgButtonChecked(page_, id) == BST_CHECKED, c.checked);
        }
        // The expectation is checked and not enabled: when the user cannot switch the group off,
        // the box is grey but its name can still be edited.
        EXPECT_EQ(IsWindowEnabled(text_control()) != 0, c.checked) << "the name follows the group kind";
        close_page();
    }
}

TEST_P(ProgramGroupPageTest, UncheckingTheGroupDisablesTheNameAtOnceAndTheTypedNameIsStillKept) {
    ASSERT_NO_FATAL_FAILURE(open_page());
    SetWindowTextA(text_control(), "Typed Group");
    // BM_CLICK acts like a user's click and notifies the page, so the choice and the name control
    // must have changed before the page is closed.
    SendMessageA(control(kGroupBox), BM_CLICK, 0, 0);
    EXPECT_FALSE(g_state.shortcut_choices[kGroupShortcut].chosen);
    EXPECT_FALSE(IsWindowEnabled(text_control()));
    if (!compact()) EXPECT_FALSE(IsWindowEnabled(control(kGroupList)));
    SendMessageA(control(kDesktopBox), BM_CLICK, 0, 0);
    close_page();
    // A disabled name control must not keep the typed name from being stored.
    EXPECT_EQ(group_variable(), "Typed Group");
    EXPECT_FALSE(g_state.shortcut_choices[kDesktopShortcut].chosen);
    EXPECT_TRUE(g_state.shortcut_choices[kQuickLaunchShortcut].chosen);

    ASSERT_NO_FATAL_FAILURE(open_page());  // a second visit shows the last choices
    EXPECT_EQ(IsDlgButtonChecked(page_, kGroupBox), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page_, kDesktopBox), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(text_control()));
}

// Names that differ only in case count as one. The group's own spelling wins over "demo", and
// "Accessories" from the common folder wins over the user's "ACCESSORIES".
TEST_P(ProgramGroupPageTest, EveryMenuFolderAndTheGroupNameAppearOnce) {
    all_users_.add("Accessories");
    all_users_.add("demo");  // the group's own name in other case
    current_user_.add("ACCESSORIES");
    current_user_.add("Games");
    current_user_.add("Demo");
    ASSERT_NO_FATAL_FAILURE(open_page());
    std::vector<std::string> entries = group_entries();
    if (compact()) {
        EXPECT_EQ(entries, (std::vector<std::string>{"Demo", "Accessories", "Games"})) << "in the order of adding";
    } else {
        EXPECT_EQ(entries, (std::vector<std::string>{"Accessories", "Demo", "Games"})) << "sorted";
    }
    char shown[MAX_PATH] = {};
    GetWindowTextA(text_control(), shown, MAX_PATH);
    EXPECT_STREQ(shown, "Demo");
    HWND list = control(compact() ? kGroupCombo : kGroupList);
    // "Demo" is added first and so has index 0 in the combo box; in the sorted list it comes after
    // "Accessories", at index 1.
    EXPECT_EQ(SendMessageA(list, compact() ? CB_GETCURSEL : LB_GETCURSEL, 0, 0), compact() ? 0 : 1)
        << "the group's entry is selected";
}

// An empty name is not stored on closing, so there is always a group for the shortcuts.
TEST_P(ProgramGroupPageTest, ClearingTheNameKeepsThePreviousGroup) {
    ASSERT_NO_FATAL_FAILURE(open_page());
    SetWindowTextA(text_control(), "");
    close_page();
    EXPECT_EQ(group_variable(), "Demo");
}

TEST_P(ProgramGroupPageTest, PickingAListEntryCopiesItIntoTheEditBox) {
    if (compact()) GTEST_SKIP() << "the combo box copies the entry itself";
    current_user_.add("Games");
    ASSERT_NO_FATAL_FAILURE(open_page());
    HWND list = control(kGroupList);
    // The start index -1 makes the search cover the whole list.
    SendMessageA(list, LB_SETCURSEL, SendMessageA(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM("Games")), 0);
    // Setting the selection by message does not raise LBN_SELCHANGE, so the test sends the
    // notification that a user's click would cause.
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(kGroupList, LBN_SELCHANGE), LPARAM(list));
    char shown[MAX_PATH] = {};
    GetWindowTextA(control(kGroupEdit), shown, MAX_PATH);
    EXPECT_STREQ(shown, "Games");
}

INSTANTIATE_TEST_SUITE_P(ProgramGroupPage, ProgramGroupPageTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Compact" : "Standard";
                         });

}  // namespace
