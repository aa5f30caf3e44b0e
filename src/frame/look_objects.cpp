/*
 * Turns the colours, font faces and layout setting held in g_state into GDI objects and stores
 * their handles back there. create_look_objects builds the whole set; fit_look_fonts later
 * replaces just the two fonts, when the dots per inch differ from those recorded with them. The
 * accent brush and pen name a palette slot instead of a colour, so the order in which
 * create_palette fills its entries and the index computed for the accent must change together.
 */
#include "frame/look_objects.h"

#include "format/page_fonts.h"
#include "format/script_format.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/window_dpi.h"

namespace {

// Point sizes at the dots per inch of the window they are for, so that text
// and controls grow together.
using format::kBoldWeight, format::kCompactTitlePoints, format::kNormalWeight, format::kTextPoints,
    format::kTitlePoints;
static_assert(format::kFontCharSet == DEFAULT_CHARSET && format::kFontOutPrecision == OUT_TT_PRECIS &&
                  format::kFontQuality == DRAFT_QUALITY,
              "the page fonts' fields as the system names them");
constexpr WORD kPaletteVersion = 0x300;
constexpr int kHeaderBandHeight = 56, kButtonBandHeight = 48;
constexpr int kCompactHeaderBandHeight = 34, kCompactButtonBandHeight = 33;

// Dividing by steps - 1 makes the last step land exactly on end: from 0 to 255 in 16 steps, step 1
// gives 255 * 1 / 15 = 17 and step 15 gives 255. A single step divides by 1 instead of zero and
// yields start.
int channel_between(int start, int end, int step, int steps) {
    return start + (end - start) * step / (steps > 1 ? steps - 1 : 1);
}

PALETTEENTRY palette_entry(COLORREF colour) {
    return PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
}

void create_palette() {
    const int n = int(g_state.gradient_colour_count);
    const int entries = n + kReservedPaletteEntries + 2;
    // LOGPALETTE already contains one entry, hence entries - 1: 16 gradient colours make 38
    // entries, 37 of them added to its size.
    auto* block = static_cast<LOGPALETTE*>(
        heap_alloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(entries - 1)));
    if (!block) return;
    block->palVersion = kPaletteVersion;
    block->palNumEntries = WORD(entries);
    const COLORREF a = g_state.gradient_start, b = g_state.gradient_end;
    for (int i = 0; i < n; ++i) {
        block->palPalEntry[kReservedPaletteEntries + i] = PALETTEENTRY{
            BYTE(channel_between(GetRValue(a), GetRValue(b), i, n)),
            BYTE(channel_between(GetGValue(a), GetGValue(b), i, n)),
            BYTE(channel_between(GetBValue(a), GetBValue(b), i, n)), 0};
    }
    block->palPalEntry[kReservedPaletteEntries + n] = palette_entry(g_state.accent_colour);
    block->palPalEntry[kReservedPaletteEntries + n + 1] = palette_entry(GetSysColor(COLOR_BTNFACE));
    g_state.palette_block = block;
    g_state.palette = CreatePalette(block);
}

HFONT create_font(int points, LONG weight, const char* face, int dpi) {
    LOGFONTA font{};
    format::describe_page_font(font, points, weight, dpi);
    // A longer face name is cut to 31 characters, as LF_FACESIZE counts the terminator.
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

void create_look_fonts(int dpi) {
    // Kept with the fonts, as fit_look_fonts compares against it.
    g_state.font_dpi = dpi;
    const int title_points = g_state.layout_offset ? kCompactTitlePoints : kTitlePoints;
    g_state.text_font = create_font(kTextPoints, kNormalWeight, g_state.text_face, dpi);
    g_state.title_font = create_font(title_points, kBoldWeight, g_state.title_face, dpi);
}

}  // namespace

// The window flag is tested first and wins when both are set. System colours are read at the call,
// so a brush made from one keeps the colour of that moment.
COLORREF colour_from_flags(uint32_t value) {
    if (value & format::kColourSystemWindow) return GetSysColor(COLOR_WINDOW);
    if (value & format::kColourSystemButtonFace) return GetSysColor(COLOR_BTNFACE);
    return COLORREF(value);
}

void fit_look_fonts(int dpi) {
    if (dpi == g_state.font_dpi) return;
    DeleteObject(g_state.text_font);
    DeleteObject(g_state.title_font);
    create_look_fonts(dpi);
}

bool create_look_objects() {
    const bool compact = g_state.layout_offset != 0;
    create_palette();
    create_look_fonts(window_dpi(nullptr));
    g_state.header_band_brush = CreateSolidBrush(colour_from_flags(g_state.header_band_colour));
    g_state.page_brush = CreateSolidBrush(colour_from_flags(g_state.page_colour));
    g_state.button_band_brush = CreateSolidBrush(colour_from_flags(g_state.button_band_colour));
    // The slot create_palette fills right after the gradient, 36 for 16 colours. It is looked up
    // in the palette selected into the device context being drawn on.
    const COLORREF accent = PALETTEINDEX(g_state.gradient_colour_count + kReservedPaletteEntries);
    g_state.accent_brush = CreateSolidBrush(accent);
    g_state.accent_pen = CreatePen(PS_SOLID, 0, accent);
    g_state.header_band_height = compact ? kCompactHeaderBandHeight : kHeaderBandHeight;
    g_state.button_band_height = compact ? kCompactButtonBandHeight : kButtonBandHeight;
    return true;
}
