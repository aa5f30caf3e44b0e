#include "frame/installer_state.h"

#include "format/script_format.h"

InstallerState g_state;

namespace {

constexpr char kDefaultFaceName[] = "MS Sans Serif";
constexpr COLORREF kDefaultAccent = RGB(0, 140, 200);

}  // namespace

void init_installer_state() {
    g_state = InstallerState{};
    g_state.package_file = INVALID_HANDLE_VALUE;
    g_state.main_thread_id = GetCurrentThreadId();
    g_state.current_language = kDefaultLanguage;
    g_state.language_selection = -1;
    lstrcpyA(g_state.text_face, kDefaultFaceName);
    lstrcpyA(g_state.title_face, kDefaultFaceName);
    g_state.page_colour = format::kColourSystemButtonFace;
    g_state.accent_colour = kDefaultAccent;
    g_state.gradient_colour_count = kGradientColourCount;
    g_state.background_title_bar = true;
    g_state.install_ok = true;
    g_state.current_page = -1;
    g_state.previous_page = -1;
    g_state.exit_page = -1;
}
