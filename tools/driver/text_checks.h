#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace carrow_driver {

// A text a user would see wrong: cut off by its control, or still holding a
// variable ("%Name%") or folder token ("<Name>") the program did not expand.
struct TextFinding {
    std::string kind;
    int control_id = 0;
    std::string text;
};

// The fonts the program makes for a page's title and texts. Another
// process's font handle cannot be read here (nor, under Wine, even asked
// for), so a control's font is known by its id, as the program assigns them.
struct PageFonts {
    LOGFONTA title{};
    LOGFONTA text{};
};

// "FACE,HEIGHT,WEIGHT" (height in pixels at 96 dots per inch, negative for
// the character height as LOGFONT has it); empty when the description is not one.
std::optional<LOGFONTA> parse_font_description(const std::string& description);

// Looks at the window's visible direct children (a page's controls, or a
// frame's own buttons and labels; child dialogs are left to their own look).
// Sizes are measured in each control's font, wrapped as its style wraps;
// without fonts every control has its template's font (the wizard frame).
std::vector<TextFinding> find_text_faults(HWND window, const PageFonts* fonts);

}  // namespace carrow_driver
