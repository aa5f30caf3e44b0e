/*
 * Creates a wizard page under an unshown popup and reads back the state of its controls. SetUp
 * makes the frame before create_page can use it; create_page keeps the new window in page, which
 * the reading methods query. TearDown destroys the page, then its frame.
 */
#include "page_host.h"

#include "frame/installer_state.h"
#include "package/languages.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_procedure.h"

namespace {

constexpr int kFirstPageTemplate = 129;

}  // namespace

void PageHost::SetUp() {
    StartedStubTest::SetUp();
    set_current_language(kDefaultLanguage);
    frame = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
}

void PageHost::TearDown() {
    // A test may have destroyed its page already or never made one.
    if (IsWindow(page)) DestroyWindow(page);
    DestroyWindow(frame);
    StartedStubTest::TearDown();
}

HWND PageHost::create_page(int page_index) {
    // Page 9 in the layout of offset 20 takes template 129 + 9 + 20 = 158, so layout_offset must
    // be set before the call.
    const int id = kFirstPageTemplate + page_index + int(g_state.layout_offset);
    page = create_dialog(uint32_t(id), frame, page_procedure, page_index);
    return page;
}

void PageHost::set_page_text(int page_index, int item, const char* text) {
    store_text(kDefaultLanguage, uint8_t(page_index), item, text);
}

std::string PageHost::control_text(int control) const {
    char text[512] = {};
    GetDlgItemTextA(page, control, text, sizeof text);
    return text;
}

// The frame stand-in is never shown, so the control's own style tells.
bool PageHost::control_shown(int control) const {
    return (GetWindowLongA(GetDlgItem(page, control), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool PageHost::control_checked(int control) const { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

POINT PageHost::control_place(int control) const {
    RECT rect = {};
    GetWindowRect(GetDlgItem(page, control), &rect);
    // A null source means screen coordinates; the count 2 converts the rectangle's two corners as
    // points.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top};
}
