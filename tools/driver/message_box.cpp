#include "message_box.h"

#include "text_format.h"
#include "window_actions.h"
#include "window_text.h"

namespace carrow_driver {

namespace {

constexpr char kDialogClass[] = "#32770";
constexpr char kStaticClass[] = "Static";
constexpr char kButtonClass[] = "Button";
constexpr int kLastResultId = 11;  // IDCONTINUE, the highest standard button result
// Control id of the message text in message boxes, the same under Windows and Wine.
constexpr int kMessageTextId = 0xFFFF;

// Class names are case-insensitive in Windows.
bool has_class(HWND window, const char* class_name) {
    return lstrcmpiA(window_class_name(window).c_str(), class_name) == 0;
}

bool is_icon_static(HWND control) {
    return has_class(control, kStaticClass) && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// The icon's control id differs between Windows and Wine, but it is the
// box's only static control of icon type.
HWND find_icon_control(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (is_icon_static(child))
            return child;
    return nullptr;
}

// Labels in ordinary dialogs often use the same id as the message text, so
// a message box is further told apart by holding nothing but its text, its
// icon and buttons with the standard result ids.
bool is_message_box_part(HWND control) {
    const int id = GetDlgCtrlID(control);
    if (has_class(control, kButtonClass))
        return id >= IDOK && id <= kLastResultId;
    return (id == kMessageTextId && has_class(control, kStaticClass)) || is_icon_static(control);
}

}  // namespace

bool is_message_box(HWND window) {
    if (!has_class(window, kDialogClass))
        return false;
    HWND text = GetDlgItem(window, kMessageTextId);
    if (text == nullptr || !has_class(text, kStaticClass))
        return false;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        if (!is_message_box_part(child))
            return false;
    return true;
}

MessageBoxContents read_message_box(HWND box) {
    MessageBoxContents contents;
    contents.caption = stored_window_title(box);
    contents.text = normalise_line_ends(ask_window_text(GetDlgItem(box, kMessageTextId)).value_or(""));

    HWND icon_control = find_icon_control(box);
    if (icon_control != nullptr) {
        bring_to_front(box);
        contents.icon = recognise_static_icon(icon_control);
    }
    return contents;
}

}  // namespace carrow_driver
