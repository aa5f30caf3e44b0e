// The pages' own fonts, the title's and the texts': made by the program,
// measured again by the preview that checks whether texts fit.
#pragma once

namespace format {

// Sizes in points: the program makes them at the dots per inch of the
// window they are for; the preview's descriptions give pixels at 96 dots
// per inch, which the driver scales to the screen's.
constexpr int kPageFontDotsPerInch = 96;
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

// The face of a font item that names none.
constexpr char kDefaultFaceName[] = "Tahoma";

}  // namespace format
