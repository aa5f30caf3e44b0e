#include "wizard/intro_pages.h"

#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "package/languages.h"
#include "wizard/page_procedure.h"

namespace {

constexpr int kCompactWelcomeTitle = 7;

// Each offered language under its system name; the list sorts them, and the
// current language's item is selected (the last, should two carry it).
void fill_language_list(HWND page) {
    HWND list = GetDlgItem(page, kControlLanguages);
    SetFocus(list);
    const int count = array_count(g_state.offered_languages);
    for (int i = 0; i < count; ++i) {
        const auto language = uintptr_t(array_get(g_state.offered_languages, i));
        const char* name = strlist_get(g_state.language_names, int(language));
        const LRESULT item = SendMessageA(list, CB_ADDSTRING, 0, LPARAM(name ? name : ""));
        SendMessageA(list, CB_SETITEMDATA, WPARAM(item), LPARAM(language));
    }
    for (int item = 0; item < count; ++item) {
        if (SendMessageA(list, CB_GETITEMDATA, WPARAM(item), 0) == g_state.current_language) {
            g_state.language_selection = item;
        }
    }
    SendMessageA(list, CB_SETCURSEL, WPARAM(g_state.language_selection), 0);
}

// A new choice switches every text of the wizard at once.
bool change_language(HWND page, WPARAM wparam, LPARAM lparam) {
    if (LOWORD(wparam) != kControlLanguages || HIWORD(wparam) != CBN_SELCHANGE) return false;
    HWND list = HWND(lparam);
    const int item = int(SendMessageA(list, CB_GETCURSEL, 0, 0));
    if (item == g_state.language_selection) return true;
    g_state.language_selection = item;
    set_current_language(uint16_t(SendMessageA(list, CB_GETITEMDATA, WPARAM(item), 0)));
    SendMessageA(page, kMessageRefreshTexts, 0, g_state.shown_page);
    return true;
}

// The compact title has a text of its own, shown as stored.
void set_compact_welcome_title(HWND page) {
    if (!g_state.layout_offset) return;
    const char* title = get_page_text(kWelcomePage, kCompactWelcomeTitle);
    SetDlgItemTextA(page, kControlTitle, title ? title : "");
}

// The rich edit control reads rich text itself; plain text shows as it is.
void set_rich_text(HWND page, const char* text) {
    if (text) SetDlgItemTextA(page, kControlRichText, text);
}

void show_license_text(HWND page) { set_rich_text(page, g_state.license_text); }
void show_readme_text(HWND page) { set_rich_text(page, g_state.readme_text); }

}  // namespace

const PageSteps kLanguagePageSteps = {fill_language_list, nullptr, change_language, nullptr};
const PageSteps kWelcomePageSteps = {set_compact_welcome_title, nullptr, nullptr, nullptr};
const PageSteps kLicensePageSteps = {show_license_text, nullptr, nullptr, nullptr};
const PageSteps kReadmePageSteps = {show_readme_text, nullptr, nullptr, nullptr};
