// What every page shares: texts from the script with variables expanded, the
// frame's caption and button labels, the language refresh, Enter and Esc
// handed to the frame, the painted background and the label colours. The
// ready page stands for every page: it has no steps of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/install_worker.h"
#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "page_host.h"
#include "wizard/page_painting.h"
#include "wizard/page_procedure.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr int kReadyPage = 9;
constexpr int kWelcomePage = 1;
constexpr uint8_t kButtonGroup = 0x80;
constexpr uint16_t kOtherLanguage = 7;
constexpr int kFirstButton = 1010;
constexpr char kReadyDescription[] = "Setup is now ready to begin installing %PRODUCTNAME% on your computer.";

constexpr COLORREF kHeaderColour = RGB(10, 20, 200);
constexpr COLORREF kPageColour = RGB(250, 250, 240);
constexpr COLORREF kAccentColour = RGB(0, 140, 200);

// The frame stand-in's commands, in order.
std::vector<WPARAM> g_frame_commands;
WNDPROC g_frame_procedure;

LRESULT CALLBACK record_frame_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND) g_frame_commands.push_back(wparam);
    return CallWindowProcA(g_frame_procedure, window, message, wparam, lparam);
}

class PageProcedureTest : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        g_state.header_band_colour = kHeaderColour;
        g_state.page_colour = kPageColour;
        g_state.title_colour = RGB(1, 2, 3);
        g_state.text_colour = RGB(4, 5, 6);
        g_state.button_band_colour = RGB(0xFF, 0x80, 0x41);
        create_look_objects();
        for (int column = 0; column < 3; ++column) {
            CreateWindowExA(0, "BUTTON", "template", WS_CHILD, 0, 0, 10, 10, frame,
                            HMENU(INT_PTR(kFirstButton + column)), nullptr, nullptr);
        }
        g_frame_commands.clear();
        g_frame_procedure = WNDPROC(SetWindowLongPtrA(frame, GWLP_WNDPROC, LONG_PTR(record_frame_command)));
    }

    std::string frame_text(int control = 0) const {
        char text[256] = "";
        GetWindowTextA(control ? GetDlgItem(frame, control) : frame, text, sizeof text);
        return text;
    }

    // The page's background painted into a bitmap of its client size; the
    // colour at a point.
    COLORREF painted_colour(int x, int y) const {
        RECT client;
        GetClientRect(page, &client);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        ReleaseDC(nullptr, screen);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        SendMessageA(page, WM_ERASEBKGND, WPARAM(dc), 0);
        const COLORREF colour = GetPixel(dc, x < 0 ? client.right + x : x, y < 0 ? client.bottom + y : y);
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return colour;
    }
};

TEST_F(PageProcedureTest, TextsComeFromTheScriptWithVariablesExpanded) {
    add_variable("%Product%", "Demo");
    set_page_text(kReadyPage, 0, "%Product% Setup");
    set_page_text(kReadyPage, 1, "Ready to install %Product%");
    store_text(kDefaultLanguage, kButtonGroup, 0, "< &Back");
    store_text(kDefaultLanguage, kButtonGroup, 3, "&Install %Product%");
    HWND background = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_state.background_window = background;
    ASSERT_NE(create_page(kReadyPage), nullptr);

    EXPECT_EQ(frame_text(), "Demo Setup");
    char title[256] = "";
    GetWindowTextA(background, title, sizeof title);
    EXPECT_STREQ(title, "%Product% Setup");  // as stored
    EXPECT_EQ(control_text(kControlTitle), "Ready to install Demo");
    EXPECT_EQ(control_text(kControlDescription), kReadyDescription);  // no text: the template's
    EXPECT_EQ(frame_text(kFirstButton), "< &Back");
    EXPECT_EQ(frame_text(kFirstButton + 1), "&Install %Product%");  // labels are not expanded
    EXPECT_EQ(frame_text(kFirstButton + 2), "template");  // button text 2 is missing
    EXPECT_EQ(HFONT(SendDlgItemMessageA(page, kControlTitle, WM_GETFONT, 0, 0)), g_state.title_font);
    EXPECT_EQ(HFONT(SendDlgItemMessageA(page, kControlNote, WM_GETFONT, 0, 0)), g_state.text_font);
    EXPECT_EQ(g_state.shown_page, kReadyPage);
    EXPECT_EQ(g_state.page_window, page);
    DestroyWindow(background);
}

TEST_F(PageProcedureTest, MissingCaptionEmptiesTheFrameCaption) {
    SetWindowTextA(frame, "old caption");
    ASSERT_NE(create_page(kReadyPage), nullptr);
    EXPECT_EQ(frame_text(), "");
}

TEST_F(PageProcedureTest, RefreshShowsTheTextsOfTheNewLanguage) {
    set_page_text(kReadyPage, 1, "Ready");
    store_text(kOtherLanguage, kReadyPage, 0, "Installation");
    store_text(kOtherLanguage, kReadyPage, 1, "Bereit");
    store_text(kOtherLanguage, kButtonGroup, 3, "&Installieren");
    ASSERT_NE(create_page(kReadyPage), nullptr);
    set_current_language(kOtherLanguage);
    SendMessageA(page, kMessageRefreshTexts, 0, kReadyPage);
    EXPECT_EQ(control_text(kControlTitle), "Bereit");
    EXPECT_EQ(frame_text(), "Installation");
    EXPECT_EQ(frame_text(kFirstButton + 1), "&Installieren");
}

TEST_F(PageProcedureTest, EnterAndEscBecomeTheFramesNextAndCancel) {
    ASSERT_NE(create_page(kReadyPage), nullptr);
    SendMessageA(page, WM_COMMAND, IDOK, 0);
    SendMessageA(page, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(g_frame_commands, (std::vector<WPARAM>{WPARAM(kControlNext), WPARAM(kControlCancel)}));
}

// Header band, body and, in the standard layout only, the accent stripe at
// the right edge; the welcome page's body may take the header colour.
TEST_F(PageProcedureTest, PaintsBandsBodyAndTheStripeOfItsLayout) {
    const struct {
        uint32_t layout;
        int page;
        bool welcome_in_header_colour;
        COLORREF body, right_edge;
    } cases[] = {
        {0, kReadyPage, false, kPageColour, kAccentColour},
        {20, kReadyPage, false, kPageColour, kPageColour},
        {0, kWelcomePage, true, kHeaderColour, kAccentColour},
        {0, kWelcomePage, false, kPageColour, kAccentColour},
    };
    for (const auto& c : cases) {
        g_state.layout_offset = c.layout;
        g_state.welcome_in_header_colour = c.welcome_in_header_colour;
        create_look_objects();
        ASSERT_NE(create_page(c.page), nullptr);
        EXPECT_EQ(painted_colour(2, 2), kHeaderColour) << c.layout << " " << c.page;
        EXPECT_EQ(painted_colour(2, -2), c.body) << c.layout << " " << c.page;
        EXPECT_EQ(painted_colour(-8, -2), c.right_edge) << c.layout << " " << c.page;
        DestroyWindow(page);
    }
}

// A window moved to a screen of other dots per inch gets fonts made for it
// and the place the system suggests.
TEST_F(PageProcedureTest, DpiChangeRemakesTheFontsAndTakesTheSuggestedPlace) {
    ASSERT_NE(create_page(kReadyPage), nullptr);
    const int dpi = 192;
    RECT suggested = {10, 20, 710, 520};
    SendMessageA(page, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&suggested));
    EXPECT_EQ(g_state.font_dpi, dpi);
    const auto height_of = [](HFONT font) {
        LOGFONTA description{};
        GetObjectA(font, sizeof description, &description);
        return description.lfHeight;
    };
    EXPECT_EQ(HFONT(SendDlgItemMessageA(page, kControlTitle, WM_GETFONT, 0, 0)), g_state.title_font);
    EXPECT_EQ(height_of(g_state.title_font), -32);
    EXPECT_EQ(HFONT(SendDlgItemMessageA(page, kControlTitle + 1, WM_GETFONT, 0, 0)), g_state.text_font);
    EXPECT_EQ(height_of(g_state.text_font), -21);
    RECT place;
    GetWindowRect(page, &place);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_TRUE(EqualRect(&place, &suggested));
}

TEST_F(PageProcedureTest, SystemColourChangeRebuildsTheBrushes) {
    ASSERT_NE(create_page(kReadyPage), nullptr);
    g_state.page_colour = RGB(0, 200, 0);
    SendMessageA(page, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(painted_colour(2, -2), RGB(0, 200, 0));
}

TEST_F(PageProcedureTest, LabelsTakeTheirColoursOverTheBackground) {
    const struct {
        int shown_page;
        int control;
        COLORREF text;
        bool transparent;
    } cases[] = {
        {kReadyPage, kControlTitle, RGB(1, 2, 3), true},
        {kReadyPage, kControlNote, RGB(4, 5, 6), true},
        {kDestinationPage, kControlNote, RGB(4, 5, 6), false},  // the folder box keeps the page colour
    };
    ASSERT_NE(create_page(kReadyPage), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    for (const auto& c : cases) {
        g_state.shown_page = c.shown_page;
        SetBkMode(dc, OPAQUE);
        const INT_PTR brush = SendMessageA(page, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(page, c.control)));
        EXPECT_EQ(HGDIOBJ(brush), GetStockObject(HOLLOW_BRUSH)) << c.control;
        EXPECT_EQ(GetTextColor(dc), c.text) << c.control;
        EXPECT_EQ(GetBkMode(dc) == TRANSPARENT, c.transparent) << c.control;
        if (!c.transparent) EXPECT_EQ(GetBkColor(dc), kPageColour);
    }
    DeleteDC(dc);
}

TEST(PagePainting, ButtonBandTextIsThreeQuartersOfEachChannelRoundedDown) {
    g_state.button_band_colour = RGB(0xFF, 0x80, 0x41);
    EXPECT_EQ(darkened_button_band_colour(), RGB(189, 96, 48));
}


// Each case: the page, the control, a default text the builder writes for
// it (English and German) and whether it is a button, whose label must fit
// on one line inside its edges.
struct TextFitCase {
    int page;
    int control;
    const char* text;
    bool button;
};

constexpr int kLicensePageIndex = 2;
constexpr int kDestinationPageIndex = 6;
constexpr int kButtonEdges = 6;  // pixels the button's frame and focus take on each side

const TextFitCase kTextFitCases[] = {
    {kLicensePageIndex, kControlNote, "Do you accept all the terms of the preceding license agreement?", false},
    {kDestinationPageIndex, kControlBrowse, "&Durchsuchen...", true},
    {kDestinationPageIndex, kControlBrowse, "B&rowse...", true},
    {kDestinationPageIndex, kControlFreeSpaceLabel, "Freier Speicherplatz auf Laufwerk C:", false},
    {kDestinationPageIndex, kControlFreeSpaceLabel, "Available free space on disc C:", false},
};

// The text as the control draws it, in its own font, against its client area.
bool text_fits(HWND control, const char* text, bool button) {
    RECT area = {};
    GetClientRect(control, &area);
    if (button) InflateRect(&area, -kButtonEdges, 0);
    RECT needed = area;
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, HGDIOBJ(SendMessageA(control, WM_GETFONT, 0, 0)));
    DrawTextA(dc, text, -1, &needed, DT_CALCRECT | (button ? DT_SINGLELINE : DT_WORDBREAK));
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return needed.right <= area.right && needed.bottom <= area.bottom;
}

// The face the templates name and the one the builder writes by default.
const char* const kTextFaces[] = {"MS Sans Serif", "Tahoma"};

TEST_F(PageProcedureTest, DefaultTextsFitTheirControlsWholeInBothLayouts) {
    for (const char* face : kTextFaces) {
        for (uint32_t layout : kLayoutOffsets) {
            for (const TextFitCase& c : kTextFitCases) {
                SCOPED_TRACE(std::string(c.text) + " in " + face + (layout ? " (compact)" : " (standard)"));
                TearDown();
                SetUp();
                g_state.layout_offset = layout;
                DeleteObject(g_state.text_font);
                lstrcpyA(g_state.text_face, face);
                g_state.text_font = nullptr;
                create_look_objects();  // the others made twice stay for the process
                ASSERT_NE(create_page(c.page), nullptr);
                EXPECT_TRUE(text_fits(GetDlgItem(page, c.control), c.text, c.button));
            }
        }
    }
}

}  // namespace
