// The pages' own fonts, the title's and the texts': made by the program,
// measured again by the preview that checks whether texts fit.
#pragma once

#include "format/control_ids.h"

namespace format {

// Sizes in points: the program makes them at the dots per inch of the
// window they are for, as the dialog manager sizes the template font.
constexpr int kPointsPerInch = 72;
constexpr int kTextPoints = 8;
constexpr int kTitlePoints = 12;
constexpr int kCompactTitlePoints = 10;
constexpr long kNormalWeight = 400;
constexpr long kBoldWeight = 700;
// Page text item i labels control 1000 + i. The title (item 1) takes the
// title font; items 2..9, 13, 18 and 19 take the text font (bits over the
// item numbers); the others keep their template's.
constexpr int kTitleItem = 1;
constexpr unsigned long kTextFontItems = 0xC23FC;
constexpr bool takes_text_font(int item) { return item >= 0 && item < 32 && ((kTextFontItems >> item) & 1); }
// The wizard frame's controls that take the text font; the others keep
// their template's.
constexpr int kFrameTextFontControls[] = {kControlFrameBranding, kControlFrameWebAddress, kControlBack, kControlNext,
                                          kControlCancel};

// The face of a font item that names none.
constexpr char kDefaultFaceName[] = "Tahoma";

// How the program asks for a font beyond its face: these fields steer which
// face the system picks and how it draws it, so whoever measures the
// program's texts asks for the same. Values as the system's headers name them.
constexpr unsigned char kFontCharSet = 1;            // DEFAULT_CHARSET
constexpr unsigned char kFontOutPrecision = 4;       // OUT_TT_PRECIS: TrueType faces first
constexpr unsigned char kFontQuality = 1;            // DRAFT_QUALITY
constexpr unsigned char kFontPitchAndFamily = 0x30;  // FF_MODERN, DEFAULT_PITCH

// Fills a LOGFONT (of either character width) but for its face: POINTS at
// DPI as a character height, rounded to the nearest pixel as MulDiv rounds.
template <typename LogFont>
constexpr void describe_page_font(LogFont& font, int points, long weight, int dpi) {
    font.lfHeight = -((points * dpi + kPointsPerInch / 2) / kPointsPerInch);
    font.lfWeight = weight;
    font.lfCharSet = kFontCharSet;
    font.lfOutPrecision = kFontOutPrecision;
    font.lfQuality = kFontQuality;
    font.lfPitchAndFamily = kFontPitchAndFamily;
}

}  // namespace format
