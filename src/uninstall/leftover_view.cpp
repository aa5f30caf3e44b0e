#include "uninstall/leftover_view.h"

#include "format/control_ids.h"
#include "format/pages.h"
#include "frame/installer_state.h"
#include "frame/message_box.h"
#include "package/languages.h"
#include "uninstall/leftover_tree.h"

namespace {

constexpr int kProductTitleText = 9;

constexpr char kFinishLabel[] = "Finish";
constexpr char kCompletedTitle[] = "Uninstall Completed";
constexpr char kRemovedMessage[] = "%s have been succesfully removed from your computer.";
constexpr char kLeftoverExplanation[] =
    "Some folders contain files that was not created by this installation and can not be deleted "
    "automatically. If you wish you can delete ones manually. To delete a file or a folder select a "
    "check box near the one and then click 'Delete'.";

struct ControlShown {
    short id;
    short show;  // SW_SHOW or SW_HIDE
};

// The first two give way to the leftover text in the compact layout only.
constexpr int kCompactOnlyControls = 2;
constexpr ControlShown kViewControls[] = {
    {kControlRemovalMessage, SW_HIDE},     {kControlStatusLine, SW_HIDE}, {kControlFileLine, SW_HIDE},
    {kControlProgressBar, SW_HIDE},    {kControlSelectAll, SW_SHOW},  {kControlDelete, SW_SHOW},
    {kControlLeftoverTree, SW_SHOW},
};

}  // namespace

void show_leftover_view(HWND window, const StrList& folders) {
    bool compact = g_state.layout_offset != 0;
    SetDlgItemTextA(window, kControlTitle, kCompletedTitle);
    SetDlgItemTextA(window, compact ? kControlLeftoverText : kControlStatusLine, kLeftoverExplanation);
    if (!compact) {
        char message[kMessageTextSize];
        const char* product = get_page_text(kUninstallPage, kProductTitleText);
        wsprintfA(message, kRemovedMessage, product ? product : "");
        SetDlgItemTextA(window, kControlRemovalMessage, message);
    }
    for (int i = compact ? 0 : kCompactOnlyControls; i < int(sizeof kViewControls / sizeof *kViewControls); ++i) {
        ShowWindow(GetDlgItem(window, kViewControls[i].id), kViewControls[i].show);
    }
    HWND tree = GetDlgItem(window, kControlLeftoverTree);
    // Focus belongs to the window's own thread: the dialog moves it there.
    SendMessageA(window, WM_NEXTDLGCTL, WPARAM(tree), TRUE);
    show_leftover_folders(tree, folders);
    // Last: the label tells the view is whole, for a user as for a driver.
    SetDlgItemTextA(window, kControlCancel, kFinishLabel);
}
