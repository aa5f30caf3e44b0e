// background-host: shows the background window as the installer does, with
// the wizard frame on one page over it, from a small description file
// instead of a package; the scenario ends it through the wizard's Cancel.
//   background-host DESCRIPTION
// Lines of the description:
//   title-bar 0|1          whether the background window has a title bar
//   gradient FROM TO       the gradient's colours in web order (0xRRGGBB)
//   text ENTRY             one background text as the script carries it
//   layout standard|compact
//   page INDEX             the wizard's one page
//   caption TEXT           the page's text 0, which the background shows
// Every kind of shortcut exists and may be changed; the group is "Demo";
// %ProductName% is "Carrowsetup Demo".
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "format/message_texts.h"
#include "format/script_format.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/shutdown.h"
#include "frame/variables.h"
#include "program/startup.h"
#include "wizard/background_window.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr int kCompactLayoutOffset = 20;
constexpr int kFirstPageDialog = 129;

COLORREF web_colour(const std::string& text) {
    return format::web_colour_to_colour_ref(uint32_t(std::stoul(text, nullptr, 16)));
}

bool read_description(const char* path, int& page, std::string& caption) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string key, first, second;
        words >> key;
        const std::string rest = line.substr(line.find(' ') + 1);
        if (key == "text") strlist_append(g_state.background_texts, rest.c_str());
        if (key == "caption") caption = rest;
        words >> first >> second;
        if (key == "title-bar") g_state.background_title_bar = first == "1";
        if (key == "gradient") g_state.gradient_start = web_colour(first), g_state.gradient_end = web_colour(second);
        if (key == "layout") g_state.layout_offset = first == "compact" ? kCompactLayoutOffset : 0;
        if (key == "page") page = std::stoi(first);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    init_installer_state();
    int page = -1;
    std::string caption;
    if (argc != 2 || !run_startup_stage(0) || !read_description(argv[1], page, caption) || page < 0 ||
        page >= kScriptPageCount) {
        return 2;
    }
    strlist_set(g_state.pages[page].texts[g_state.current_language], 0, caption.c_str());
    for (ShortcutChoice& choice : g_state.shortcut_choices) choice = {true, true, true};
    set_variable(kShortcutsGroupVariable, "Demo");
    set_variable("%ProductName%", "Carrowsetup Demo");
    g_state.header_band_colour = 0xffffff;
    g_state.page_colour = g_state.button_band_colour = format::kColourSystemButtonFace;
    g_state.background_wanted = true;
    g_state.setup_caption = heap_copy_text("Background Setup");
    strlist_set(g_state.message_texts[g_state.current_language], format::kMessageConfirmExit, "Exit Setup?");
    g_state.pages[page].enabled = 1;
    g_state.pages[page].dialog_id = kFirstPageDialog + page + g_state.layout_offset;
    run_startup_stage(1);
    create_background_window();
    create_wizard_frame();
    MSG message;
    while (g_state.wizard_frame && GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(g_state.wizard_frame, &message)) DispatchMessageA(&message);
    }
    DestroyWindow(g_state.background_window);
    shutdown_installer();
    return 0;
}
