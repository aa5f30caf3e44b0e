/*
 * Startup stage 1 turns the look fields of g_state into a palette, two fonts and four brushes, and
 * these tests read the finished GDI objects back to compare them. A test must set the fields
 * before it runs the stage, since the objects are made from the values found then. The stage may
 * run again within one test, in which case the test deletes the fonts of the round before.
 * fit_look_fonts works on the fonts the stage left in g_state.
 */
#include <vector>

#include "format/script_format.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "program/startup.h"
#include "stub_fixture.h"

namespace {

class LookObjectsTest : public StartedStubTest {
protected:
    std::vector<PALETTEENTRY> palette_entries() const {
        // Called with a null buffer, GetPaletteEntries returns the number of entries, which sizes
        // the vector for the second call.
        std::vector<PALETTEENTRY> entries(GetPaletteEntries(g_state.palette, 0, 0, nullptr));
        GetPaletteEntries(g_state.palette, 0, UINT(entries.size()), entries.data());
        return entries;
    }
    static LOGFONTA font_of(HFONT font) {
        LOGFONTA description{};
        GetObjectA(font, sizeof(description), &description);
        return description;
    }
    static COLORREF brush_colour(HBRUSH brush) {
        LOGBRUSH description{};
        GetObjectA(brush, sizeof(description), &description);
        return description.lbColor;
    }
};

// The flags must be zero as well, so an entry with the right colour but a special palette flag
// does not match.
bool same(const PALETTEENTRY& entry, int red, int green, int blue) {
    return entry.peRed == red && entry.peGreen == green && entry.peBlue == blue && entry.peFlags == 0;
}

TEST_F(LookObjectsTest, ThePaletteHoldsTheGradientTheAccentAndTheButtonFace) {
    g_state.gradient_start = RGB(200, 0, 10);
    g_state.gradient_end = RGB(0, 100, 255);
    g_state.accent_colour = RGB(1, 2, 3);
    ASSERT_TRUE(run_startup_stage(1));
    std::vector<PALETTEENTRY> entries = palette_entries();
    ASSERT_EQ(entries.size(), 222u);
    for (int i = 0; i < kReservedPaletteEntries; ++i) EXPECT_TRUE(same(entries[i], 0, 0, 0)) << i;
    // The 222 entries are the reserved ones, 200 gradient steps at 20 to 219, the accent at 220
    // and the button face at 221. Step 100 of 199 gives red 200 - 20000 / 199 = 200 - 100 = 100,
    // green 10000 / 199 = 50 and blue 10 + 24500 / 199 = 133.
    EXPECT_TRUE(same(entries[20], 200, 0, 10));
    // Signed arithmetic, truncating toward zero: a falling channel rounds up.
    EXPECT_TRUE(same(entries[20 + 100], 200 - 200 * 100 / 199, 100 * 100 / 199, 10 + 245 * 100 / 199));
    EXPECT_TRUE(same(entries[219], 0, 100, 255));
    EXPECT_TRUE(same(entries[220], 1, 2, 3));
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_TRUE(same(entries[221], GetRValue(face), GetGValue(face), GetBValue(face)));
}

TEST_F(LookObjectsTest, FontsFollowTheFacesAndTheLayout) {
    lstrcpyA(g_state.text_face, "Tahoma");
    lstrcpyA(g_state.title_face, "Arial");
    // A negative lfHeight asks for a character height instead of a cell height. At 96 dots per
    // inch 12 points are 12 * 96 / 72 = 16 pixels, and the compact layout's 10 points are 13.3,
    // rounded to 13. The text stays at 11 in both layouts.
    const struct {
        uint32_t layout_offset;
        LONG title_height;
        int header_band, button_band;
    } cases[] = {{0, -16, 56, 48}, {20, -13, 34, 33}};
    for (const auto& c : cases) {
        g_state.layout_offset = c.layout_offset;
        ASSERT_TRUE(run_startup_stage(1));
        LOGFONTA text = font_of(g_state.text_font), title = font_of(g_state.title_font);
        EXPECT_EQ(text.lfHeight, -11);
        EXPECT_EQ(text.lfWeight, 400);
        EXPECT_STREQ(text.lfFaceName, "Tahoma");
        EXPECT_EQ(text.lfQuality, DRAFT_QUALITY);
        EXPECT_EQ(text.lfPitchAndFamily, 0x30);
        EXPECT_EQ(title.lfHeight, c.title_height);
        EXPECT_EQ(title.lfWeight, 700);
        EXPECT_STREQ(title.lfFaceName, "Arial");
        EXPECT_EQ(g_state.header_band_height, c.header_band);
        EXPECT_EQ(g_state.button_band_height, c.button_band);
        // The next round stores new handles in g_state, so these are released while they can still
        // be reached.
        DeleteObject(g_state.text_font);
        DeleteObject(g_state.title_font);
    }
}

// Made anew only for other dots per inch, at the point sizes of 96's
// fonts: 8 points of text, 12 (compact 10) of title.
TEST_F(LookObjectsTest, FontsFitTheDotsPerInchOfTheirWindow) {
    // Heights are points * dpi / 72, rounded to the nearest: at 192, 8 points give 21.3 and so 21,
    // 12 give 32, and the compact 10 give 26.7 and so 27.
    const struct {
        uint32_t layout_offset;
        int dpi;
        LONG text_height, title_height;
    } cases[] = {{0, 96, -11, -16}, {0, 144, -16, -24}, {0, 192, -21, -32}, {20, 192, -21, -27}};
    for (const auto& c : cases) {
        g_state.layout_offset = c.layout_offset;
        ASSERT_TRUE(run_startup_stage(1));
        fit_look_fonts(c.dpi);
        EXPECT_EQ(font_of(g_state.text_font).lfHeight, c.text_height) << c.dpi;
        EXPECT_EQ(font_of(g_state.title_font).lfHeight, c.title_height) << c.dpi;
        // A second call with the same dpi must keep the handle, as a control that was given the
        // font goes on using it.
        const HFONT kept = g_state.text_font;
        fit_look_fonts(c.dpi);
        EXPECT_EQ(g_state.text_font, kept);
        DeleteObject(g_state.text_font);
        DeleteObject(g_state.title_font);
    }
}

TEST_F(LookObjectsTest, BrushesReadTheSystemColourFlags) {
    // The first two values are flags that stand for a system colour, while the third is an
    // ordinary RGB value and must reach its brush unchanged.
    g_state.header_band_colour = format::kColourSystemWindow;
    g_state.page_colour = format::kColourSystemButtonFace;
    g_state.button_band_colour = RGB(10, 20, 30);
    ASSERT_TRUE(run_startup_stage(1));
    EXPECT_EQ(brush_colour(g_state.header_band_brush), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(brush_colour(g_state.page_brush), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(brush_colour(g_state.button_band_brush), RGB(10, 20, 30));
    // The accent brush refers to palette entry 220, where the palette test finds the accent, and
    // not to an RGB value.
    EXPECT_EQ(brush_colour(g_state.accent_brush), PALETTEINDEX(220));
}

}  // namespace
