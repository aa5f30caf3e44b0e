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

// A font of the program's as the preview describes it: the program makes
// it at the dots per inch of its window, and so does the check.
struct FontDescription {
    std::string face;
    int points = 0;
    long weight = 0;
};

// The fonts the program makes for a page's title and texts. Another
// process's font handle cannot be read here (nor, under Wine, even asked
// for), so a control's font is known by its id, as the program assigns them.
struct PageFonts {
    FontDescription title;
    FontDescription text;
};

// "FACE,POINTS,WEIGHT"; empty when the description is not one.
std::optional<FontDescription> parse_font_description(const std::string& description);

// Which of the program's windows the controls are in: the fonts go to a
// page's (and the uninstall window's) controls by their text item, to the
// wizard frame's by a list of its own.
enum class FontOwner { page, frame };

// Looks at the window's visible direct children (a page's controls, or a
// frame's own buttons and labels; child dialogs are left to their own look).
// Sizes are measured in each control's font, wrapped as its style wraps.
std::vector<TextFinding> find_text_faults(HWND window, const PageFonts& fonts, FontOwner owner);

}  // namespace carrow_driver
