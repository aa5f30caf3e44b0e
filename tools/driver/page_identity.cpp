/*
 * Names a setup page by probing which control ids its window contains. A table of distinctive
 * controls is tried first, and the pages without an entry there are told apart afterwards by their
 * rich text and note controls.
 */
#include "page_identity.h"

#include "format/control_ids.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

bool has_control(HWND window, int control_id) {
    return find_control(window, control_id) != nullptr;
}

bool has_control_of_class(HWND window, int control_id, const char* class_name) {
    HWND control = find_control(window, control_id);
    return control != nullptr && lstrcmpiA(window_class_name(control).c_str(), class_name) == 0;
}

// Each template has a control no page before it in this order has.
struct PageMark {
    int control_id;
    const char* class_name;  // null: any class
    const char* page;
};

// The first match wins, so the order of the rows is part of the logic. A null page marks the tree,
// whose window has two names.
constexpr PageMark kPageMarks[] = {
    {kControlLeftoverTree, "SysTreeView32", nullptr},
    {kControlGroupList, nullptr, "shortcuts"},
    {kControlLanguages, "ComboBox", "language"},
    {kControlBrowse, nullptr, "folder"},
    {kControlProgressBar, nullptr, "installing"},
    {kControlRestartNote, nullptr, "finish"},
    {kControlText6, nullptr, "welcome"},
};

}  // namespace

std::string name_page(HWND window) {
    for (const PageMark& mark : kPageMarks) {
        const bool present = mark.class_name ? has_control_of_class(window, mark.control_id, mark.class_name)
                                             : has_control(window, mark.control_id);
        if (!present)
            continue;
        if (mark.page != nullptr)
            return mark.page;
        // The tree exists in both views; only its visibility separates them.
        HWND tree = find_control(window, mark.control_id);
        return IsWindowVisible(tree) ? "leftovers" : "uninstall";
    }
    if (has_control(window, kControlRichText))
        return has_control(window, kControlNote) ? "license" : "readme";
    // Reached only without a rich text control, since a note beside one means "license".
    if (has_control(window, kControlNote))
        return "ready";
    return "page";
}

}  // namespace carrow_driver
