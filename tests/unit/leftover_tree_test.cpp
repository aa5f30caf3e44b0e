// The leftover tree over a scratch folder tree, in a real tree view with
// check boxes whose notifications reach the tree's operations as in the
// uninstall window; and the worker turning its window into the leftover view.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "package/languages.h"
#include "uninstall/leftover_tree.h"
#include "uninstall_test_support.h"

namespace {

constexpr int kDeleteButton = 1011;
constexpr int kTreeControl = 1026;

// The uninstall window's wiring of the tree: clicks and expansions.
INT_PTR CALLBACK host_procedure(HWND host, UINT message, WPARAM, LPARAM lparam) {
    if (message != WM_NOTIFY) return FALSE;
    // Both views are of the same memory, as NMTREEVIEWA begins with an NMHDR. Only the expansion
    // message carries the longer structure, so the fields of change are read after its code has
    // matched.
    const NMHDR& header = *reinterpret_cast<NMHDR*>(lparam);
    const NMTREEVIEWA& change = *reinterpret_cast<NMTREEVIEWA*>(lparam);
    if (header.code == NM_CLICK) click_leftover_item(header.hwndFrom, GetDlgItem(host, kDeleteButton));
    // The same notification also reports a collapse; the action flag lets only expansions list a
    // folder.
    if (header.code == TVN_ITEMEXPANDEDA && (change.action & TVE_EXPAND)) {
        expand_leftover_item(header.hwndFrom, change.itemNew.hItem);
    }
    return FALSE;
}

// An empty dialog; the tests add the controls.
HWND make_host_dialog() {
    // The three zero words after the header mean no menu, the standard dialog class and no title.
    // The control count is 0, so no item templates have to follow.
    struct {
        DLGTEMPLATE header;
        WORD menu, window_class, title;
    } tmpl = {{WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 300, 200}, 0, 0, 0};
    return CreateDialogIndirectParamA(nullptr, &tmpl.header, nullptr, host_procedure, 0);
}

// For a child window the menu argument carries the control id, which GetDlgItem later finds it by.
HWND add_control(HWND host, const char* window_class, int id, DWORD style, const char* text = "") {
    return CreateWindowExA(0, window_class, text, WS_CHILD | style, 0, 0, 400, 300, host, HMENU(INT_PTR(id)),
                           nullptr, nullptr);
}

constexpr DWORD kTreeStyle = TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP;

// The buffer holds at most MAX_PATH - 1 characters, so a longer text comes back cut. An item
// without text, such as a placeholder, gives an empty string.
std::string item_text(HWND tree, HTREEITEM item) {
    char text[MAX_PATH] = "";
    TVITEMA data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&data));
    return text;
}

bool item_checked(HWND tree, HTREEITEM item) {
    // The state image index sits in bits 12 to 15; with TVS_CHECKBOXES, 1 is an empty box and 2 a
    // ticked one, so 0x2000 shifted by 12 gives 2.
    return (SendMessageA(tree, TVM_GETITEMSTATE, WPARAM(item), TVIS_STATEIMAGEMASK) >> 12) == 2;
}

// One line an item, indented by depth: its text ("<>" for a placeholder, the
// scratch folder written as "~") and "[x]" when ticked.
void dump_items(HWND tree, HTREEITEM parent, const std::string& root, int depth, std::string& out) {
    // A null parent gives the top-level items, which is how the callers start the walk.
    for (HTREEITEM item = TreeView_GetChild(tree, parent); item; item = TreeView_GetNextSibling(tree, item)) {
        std::string text = item_text(tree, item);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. Only top-level items carry whole paths.
        if (text.rfind(root, 0) == 0) text = "~" + text.substr(root.size());
        out += std::string(2 * depth, ' ') + (text.empty() ? "<>" : text) + (item_checked(tree, item) ? " [x]" : "") + "\n";
        dump_items(tree, item, root, depth + 1, out);
    }
}

class LeftoverTreeTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        host = make_host_dialog();
        tree = add_control(host, WC_TREEVIEWA, kTreeControl, WS_VISIBLE | WS_BORDER | kTreeStyle);
        delete_button = add_control(host, "BUTTON", kDeleteButton, WS_VISIBLE | WS_DISABLED, "&Delete");
        // Both controls are created at the same place and size; the button moves below the tree's
        // 300 pixels so that it does not cover the rows to be clicked.
        MoveWindow(delete_button, 0, 300, 50, 14, TRUE);
        UpdateWindow(tree);  // the check-box images come with the first painting
    }
    void TearDown() override {
        // The tree and the button are children of the host and go with it.
        DestroyWindow(host);
        UninstallTest::TearDown();
    }

    // The list lives only for this call, while tests expand, tick and delete afterwards, so the
    // tree has to manage without it.
    void show(const std::vector<std::string>& folders) {
        StrList list = {};
        strlist_create(list);
        for (const std::string& folder : folders) strlist_append(list, path(folder).c_str());
        show_leftover_folders(tree, list);
        strlist_destroy(list);
    }
    std::string dump() {
        std::string out;
        dump_items(tree, nullptr, root, 0, out);
        return out;
    }
    // By texts below the scratch folder, "App/Data/notes.txt".
    HTREEITEM item(const std::string& texts) {
        HTREEITEM found = nullptr;
        size_t start = 0;
        while (start <= texts.size()) {
            size_t end = texts.find('/', start);
            std::string text = texts.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // A top-level item's text is its full path, an item below it just a name. For
            // "App/Data" the first round looks for the scratch path of App, the second for "Data"
            // among its children.
            if (!found) text = path(text);
            HTREEITEM child = TreeView_GetChild(tree, found);
            while (child && item_text(tree, child) != text) child = TreeView_GetNextSibling(tree, child);
            found = child;
            // A missing part ends the search with null; going on would start again at the top
            // level, since null also stands for the root.
            if (!found || end == std::string::npos) break;
            start = end + 1;
        }
        return found;
    }
    // The tree notifies the host, whose procedure then lists the folder's entries, so the items
    // below can be found only after this call.
    void expand(const std::string& texts) { TreeView_Expand(tree, item(texts), TVE_EXPAND); }
    // A mouse click on the item's check box, the cursor put there first,
    // since the click handling reads the cursor.
    void click_check_box(const std::string& texts) {
        HTREEITEM target = item(texts);
        // TVM_GETITEMRECT reads the item handle from the start of the rectangle it is about to
        // fill, hence the handle written over it first.
        RECT rect;
        *reinterpret_cast<HTREEITEM*>(&rect) = target;
        // TRUE asks for the text's rectangle alone. The call fails for an item that is not in
        // view.
        ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, LPARAM(&rect)));
        TVHITTESTINFO hit = {};
        hit.pt.y = (rect.top + rect.bottom) / 2;
        // The check box lies to the left of the text, so the test point walks left from the text's
        // edge, one pixel at a time, until the tree reports the state icon.
        for (hit.pt.x = rect.left; hit.pt.x > 0; --hit.pt.x) {
            if (SendMessageA(tree, TVM_HITTEST, 0, LPARAM(&hit)) && (hit.flags & TVHT_ONITEMSTATEICON)) break;
        }
        ASSERT_TRUE(hit.flags & TVHT_ONITEMSTATEICON) << texts;
        POINT screen = hit.pt;
        ClientToScreen(tree, &screen);
        SetCursorPos(screen.x, screen.y);
        LPARAM position = MAKELPARAM(hit.pt.x, hit.pt.y);
        // Queued before the press is sent, because the send does not return until the tree has
        // seen the button released.
        PostMessageA(tree, WM_LBUTTONUP, 0, position);  // ends the tree's wait for a drag
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, position);
        // Handles what the click left in the queue, so that the ticks and the button are settled
        // when the test reads them.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    bool delete_enabled() const { return IsWindowEnabled(delete_button) != FALSE; }

    HWND host = nullptr, tree = nullptr, delete_button = nullptr;
};

TEST_F(LeftoverTreeTest, ExpandingListsFoldersFirstEachByNameWithoutCase) {
    make_folder("App");
    make_file("App\\beta.txt");
    make_file("App\\Alpha.txt");
    make_folder("App\\zeta");
    make_file("App\\zeta\\inner.txt");
    make_folder("App\\Empty");
    make_folder("App\\Gone");
    make_file("App\\Gone\\locked.dll");
    make_file("App\\in-use.dll");
    make_folder("Other");
    // The paths are written in another case than the files' own, so leaving them out of the tree
    // depends on comparing without case.
    strlist_append(g_state.restart_deletions, path("APP\\GONE\\LOCKED.DLL").c_str());
    strlist_append(g_state.restart_deletions, path("app\\IN-USE.dll").c_str());
    show({"App", "Other"});
    // App gets a placeholder because it has something to list; Other is empty and gets none.
    EXPECT_EQ(dump(), "~\\App\n  <>\n~\\Other\n");
    expand("App");
    expand("App/Gone");
    expand("App/zeta");
    // Gone's only file goes at restart, so Gone has nothing; Empty never had.
    EXPECT_EQ(dump(), "~\\App\n  Empty\n  Gone\n  zeta\n    inner.txt\n  Alpha.txt\n  beta.txt\n~\\Other\n");
    // The count of children decides whether the tree draws an expand button, so a folder with
    // nothing to list must have 0.
    for (const char* folder : {"App/Gone", "App/Empty"}) {
        TVITEMA data = {};
        data.mask = TVIF_CHILDREN;
        data.hItem = item(folder);
        SendMessageA(tree, TVM_GETITEMA, 0, LPARAM(&data));
        EXPECT_EQ(data.cChildren, 0) << folder << ": no expand button";
    }
}

TEST_F(LeftoverTreeTest, ATickedFolderListedLaterShowsItsEntriesTicked) {
    make_folder("App");
    make_folder("App\\Data");
    make_file("App\\Data\\notes.txt");
    make_file("App\\readme.txt");
    show({"App"});
    click_check_box("App");
    // The placeholder is ticked together with its folder, before any entry has been listed.
    EXPECT_EQ(dump(), "~\\App [x]\n  <> [x]\n");
    EXPECT_TRUE(delete_enabled());
    expand("App");
    expand("App/Data");
    EXPECT_EQ(dump(), "~\\App [x]\n  Data [x]\n    notes.txt [x]\n  readme.txt [x]\n");
    // Clearing an entry clears the folders above it too, as a ticked folder would take the entry
    // with it. Its sibling readme.txt keeps its tick.
    click_check_box("App/Data/notes.txt");
    EXPECT_EQ(dump(), "~\\App\n  Data\n    notes.txt\n  readme.txt [x]\n");
    EXPECT_TRUE(delete_enabled()) << "readme.txt is still ticked";
}

TEST_F(LeftoverTreeTest, TickingAndClearingALoneFileSwitchesDelete) {
    make_folder("App");
    make_file("App\\readme.txt");
    show({"App"});
    expand("App");
    click_check_box("App/readme.txt");
    EXPECT_TRUE(delete_enabled());
    EXPECT_EQ(dump(), "~\\App\n  readme.txt [x]\n");
    // From here the cursor is put on the middle of the label and the click handling is called
    // directly, with no mouse message; the cursor's place alone decides whether a check box was
    // hit.
    RECT label;
    *reinterpret_cast<HTREEITEM*>(&label) = item("App/readme.txt");
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, LPARAM(&label));
    POINT on_label = {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ClientToScreen(tree, &on_label);
    SetCursorPos(on_label.x, on_label.y);
    click_leftover_item(tree, delete_button);
    EXPECT_TRUE(delete_enabled()) << "a click beside the check box changes nothing";
    click_check_box("App/readme.txt");
    // Nothing is ticked any more, so the button goes off again.
    EXPECT_FALSE(delete_enabled());
    EXPECT_EQ(dump(), "~\\App\n  readme.txt\n");
}

TEST_F(LeftoverTreeTest, SelectAllThenDeleteEmptiesDiskAndTree) {
    make_folder("App");
    make_folder("App\\Data");
    make_file("App\\Data\\notes.txt");
    make_file("App\\readme.txt");
    // A read-only file inside a ticked folder is deleted without a question, unlike one ticked by
    // itself.
    SetFileAttributesA(path("App\\Data\\notes.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    make_folder("Other");
    make_file("Other\\log.txt");
    show({"App", "Other"});
    expand("App");
    select_all_leftovers(tree, delete_button);
    EXPECT_TRUE(delete_enabled());
    // Data was never expanded, so notes.txt stands in the tree only as a placeholder. It must
    // still go from the disk with its folder.
    EXPECT_EQ(dump(), "~\\App [x]\n  Data [x]\n    <> [x]\n  readme.txt [x]\n~\\Other [x]\n  <> [x]\n");
    delete_checked_leftovers(tree);
    EXPECT_EQ(dump(), "");
    EXPECT_FALSE(exists(path("App")));
    EXPECT_FALSE(exists(path("Other")));
    EXPECT_TRUE(shown().empty()) << "inside a ticked folder nothing is asked";
}

// Ticking changes items with their folder collapsed for a moment (the tree
// is slow to change shown items); the user sees the same tree afterwards:
// the folder open, the same item selected and the same first row on top.
TEST_F(LeftoverTreeTest, TickingAnOpenFolderKeepsTheView) {
    make_folder("App");
    constexpr int kFiles = 40;  // more rows than the tree shows
    // Counting from 100 keeps the digits equal in number, so order by name is order of creation:
    // file100.txt to file139.txt.
    for (int i = 0; i < kFiles; ++i) make_file("App\\file" + std::to_string(100 + i) + ".txt");
    show({"App"});
    expand("App");
    ASSERT_EQ(TreeView_GetFirstVisible(tree), item("App"));
    click_check_box("App");
    // The last file is far below the visible rows, which shows that ticking is not limited to what
    // is in view.
    EXPECT_TRUE(item_checked(tree, item("App/file139.txt")));
    EXPECT_TRUE(TreeView_GetItemState(tree, item("App"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(TreeView_GetFirstVisible(tree), item("App"));
    // The second half scrolls away from the top and selects another row than the first visible
    // one, so losing either would show.
    TreeView_SelectItem(tree, item("App/file120.txt"));
    TreeView_SelectSetFirstVisible(tree, item("App/file110.txt"));
    select_all_leftovers(tree, delete_button);
    EXPECT_TRUE(TreeView_GetItemState(tree, item("App"), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(TreeView_GetSelection(tree), item("App/file120.txt"));
    EXPECT_EQ(TreeView_GetFirstVisible(tree), item("App/file110.txt"));
}

// The tree hands out item texts cut to its reading buffer. A leftover
// folder whose whole path does not fit is left alone; its path cut short
// names another folder, which must never be deleted in its place.
TEST_F(LeftoverTreeTest, AFolderPathTooLongToReadBackIsNeverDeletedCut) {
    // Leaves room for the scratch path, one backslash and the final null. With a scratch path of
    // 30 characters the name has 228, and 30 + 1 + 228 is 259, the longest text the buffer holds;
    // the added "q" makes 260.
    const std::string cut(MAX_PATH - 1 - root.size() - 1, 'p');
    make_folder(cut);
    make_folder(cut + "q");
    ASSERT_EQ(path(cut + "q").size(), size_t(MAX_PATH));
    ASSERT_TRUE(exists(path(cut + "q"))) << "the platform takes paths of MAX_PATH characters";
    show({cut + "q"});
    select_all_leftovers(tree, delete_button);
    delete_checked_leftovers(tree);
    // Only the folder with the shorter name matters: it is what the cut text of the shown folder
    // would name.
    EXPECT_TRUE(exists(path(cut)));
}

TEST_F(LeftoverTreeTest, AReadOnlyFileKeptOnNoStillLeavesTheTree) {
    make_folder("App");
    make_file("App\\locked.txt");
    make_file("App\\plain.txt");
    SetFileAttributesA(path("App\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    show({"App"});
    expand("App");
    click_check_box("App/locked.txt");
    click_check_box("App/plain.txt");
    // The one prepared answer is No, meant for the read-only file; plain.txt must go without a
    // question, and the count of boxes below confirms it.
    UninstallAnswers::message_boxes = {IDNO};
    delete_checked_leftovers(tree);
    // Both files leave the tree, the kept one too. App stays, since ticking its entries one by one
    // did not tick App itself.
    EXPECT_EQ(dump(), "~\\App\n");
    EXPECT_TRUE(exists(path("App\\locked.txt")));
    EXPECT_FALSE(exists(path("App\\plain.txt")));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, nullptr);
    EXPECT_EQ(shown()[0].caption, "Deleting File");
    EXPECT_EQ(shown()[0].text, "The file " + path("App\\locked.txt") + " \nis a read-only file. Delete anyway?");
    EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONEXCLAMATION));
    // Windows refuses to delete a read-only file, so the attribute is taken off before the test
    // ends.
    SetFileAttributesA(path("App\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A link inside a ticked folder goes as a link; the folder it points at,
// elsewhere, keeps all it holds.
TEST_F(LeftoverTreeTest, DeletingATickedFolderNeverFollowsALink) {
    make_folder("Kept");
    make_file("Kept\\precious.txt");
    make_folder("App");
    make_file("App\\junk.txt");
    DirectoryLink link(path("App\\Elsewhere"), path("Kept"));
    // Where the system does not let the link be made there is nothing to test, so the test is
    // skipped and does not fail.
    if (!is_link(link.path)) GTEST_SKIP() << "no directory links here";
    show({"App"});
    expand("App");
    // The link is listed like a folder with a placeholder and is not expanded, so the tree never
    // shows what it points at.
    EXPECT_EQ(dump(), "~\\App\n  Elsewhere\n    <>\n  junk.txt\n");
    select_all_leftovers(tree, delete_button);
    delete_checked_leftovers(tree);
    EXPECT_EQ(dump(), "");
    EXPECT_FALSE(exists(path("App\\junk.txt")));
    // Following the link would have emptied Kept, which lies outside the ticked folder.
    EXPECT_TRUE(exists(path("Kept\\precious.txt")));
}

// The worker's end over a window of the uninstall window's controls, in
// either layout: the texts, what is shown and hidden, the tree's folders.
class LeftoverViewTest : public UninstallTest {};

TEST_F(LeftoverViewTest, TheWorkerTurnsItsWindowIntoTheLeftoverView) {
    constexpr char kExplanation[] =
        "Some folders contain files that was not created by this installation and can not be deleted "
        "automatically. If you wish you can delete ones manually. To delete a file or a folder select a "
        "check box near the one and then click 'Delete'.";
    struct Control {
        int id;
        const char* window_class;
        DWORD style;
    };
    // The starting visibility is the opposite of what several controls must end with: 1010 and the
    // tree start hidden and must be shown, 1004 and 1023 start visible and must be hidden.
    const Control controls[] = {
        {1001, "STATIC", WS_VISIBLE}, {1002, "STATIC", WS_VISIBLE}, {1003, "STATIC", WS_VISIBLE},
        {1004, "STATIC", WS_VISIBLE}, {1007, "STATIC", WS_VISIBLE}, {1010, "BUTTON", 0},
        {1011, "BUTTON", WS_DISABLED}, {1012, "BUTTON", WS_VISIBLE}, {1023, PROGRESS_CLASSA, WS_VISIBLE},
        {kTreeControl, WC_TREEVIEWA, kTreeStyle},
    };
    // Expected texts and visibility for one layout offset; ".." is the text the controls are
    // created with, so it marks one that the worker left alone.
    struct Layout {
        uint32_t offset;
        const char* message;  // 1002
        const char* status;   // 1003
        const char* leftover; // 1007
        std::vector<int> shown, hidden;
    };
    // The explanation moves with the layout: at offset 0 it is in 1003 below the message in 1002,
    // at offset 20 it is in 1007 and both of those are hidden.
    const Layout layouts[] = {
        {0, "Demo App have been succesfully removed from your computer.", kExplanation, "..",
         {1002, 1003, 1010, 1011, 1026}, {1004, 1023}},
        {20, "..", "Deleting files...", kExplanation, {1007, 1010, 1011, 1026}, {1002, 1003, 1004, 1023}},
    };
    set_current_language(0);
    // Text 9 of page 12 supplies the name at the start of the message expected in 1002.
    store_text(0, 12, 9, "Demo App");
    make_folder("App");
    make_folder("App\\Data");
    make_file("App\\Data\\notes.txt");
    make_folder("Other");
    make_file("Other\\log.txt");
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.offset);
        g_state.layout_offset = layout.offset;
        HWND window = make_host_dialog();
        for (const Control& c : controls) add_control(window, c.window_class, c.id, c.style, "..");
        // The folders come in the order Other, App\Data, App. The tree must show App before Other,
        // and Data only inside App, as a folder already covered by its parent gets no top-level
        // item.
        replay("a," + path("Other") + "\na," + path("App\\Data") + "\na," + path("App") + "\n", window);
        auto text = [&](int id) {
            char buffer[1024] = "";
            GetDlgItemTextA(window, id, buffer, sizeof buffer);
            return std::string(buffer);
        };
        EXPECT_EQ(text(1012), "Finish");
        EXPECT_EQ(text(1001), "Uninstall Completed");
        EXPECT_EQ(text(1002), layout.message);
        EXPECT_EQ(text(1003), layout.status);
        EXPECT_EQ(text(1007), layout.leftover);
        for (int id : layout.shown) EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, id))) << id;
        for (int id : layout.hidden) EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, id))) << id;
        HWND tree = GetDlgItem(window, kTreeControl);
        // Nothing is ticked yet, so there is nothing to delete.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kDeleteButton)));
        EXPECT_EQ(GetFocus(), tree);
        EXPECT_NE(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0);
        std::string out;
        dump_items(tree, nullptr, root, 0, out);
        EXPECT_EQ(out, "~\\App\n  <>\n~\\Other\n  <>\n") << "the outermost folders, by name";
        DestroyWindow(window);
        // The list and the event live in the shared state and outlast the window, so both are put
        // back before the next layout runs the worker again.
        strlist_clear(g_state.leftover_folders);
        ResetEvent(g_state.uninstall_done);
    }
}

}  // namespace
