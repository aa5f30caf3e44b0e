#include "wizard/page_painting.h"

#include "frame/installer_state.h"
#include "frame/look_objects.h"

namespace {

// Every channel without its two lowest bits, so that a quarter of all three
// can be taken with one shift.
constexpr COLORREF kChannelsWithoutLowBits = 0xFCFCFC;
constexpr int kQuarterShift = 2;
constexpr COLORREF kThreeQuarters = 3;

}  // namespace

void fill_band(HDC dc, int top, int right, int bottom, HBRUSH brush) {
    const RECT band = {0, top, right, bottom};
    FillRect(dc, &band, brush);
}

void draw_accent_stripe(HDC dc, const POINT stripe[4]) {
    SelectPalette(dc, g_state.palette, FALSE);
    RealizePalette(dc);
    HGDIOBJ brush = SelectObject(dc, g_state.accent_brush);
    HGDIOBJ pen = SelectObject(dc, g_state.accent_pen);
    Polygon(dc, stripe, 4);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
}

COLORREF darkened_button_band_colour() {
    const COLORREF band = colour_from_flags(g_state.button_band_colour);
    return ((band & kChannelsWithoutLowBits) >> kQuarterShift) * kThreeQuarters;
}
