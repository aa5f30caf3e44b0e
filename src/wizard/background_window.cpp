#include "wizard/background_window.h"

#include "format/script_format.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "frame/window_dpi.h"
#include "readers/icon_resources.h"

namespace {

constexpr int kDrawnTextCount = 2;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultPoints = 12;
constexpr int kDefaultWeight = FW_NORMAL;
constexpr int kWeightStep = 100;
constexpr char kDefaultFace[] = "Tahoma";
// The low four bits of a system command are the system's own.
constexpr WPARAM kSystemCommandKind = 0xfff0;

// Fields of one background text, split in the quoted form.
enum TextField : int {
    kText, kHorizontalAnchor, kVerticalAnchor, kDistanceX, kDistanceY, kFace, kPoints, kCharWidth,
    kWeight, kItalic, kUnderline, kColour, kShadowOffset, kShadowColour,
};

// The top byte of a web-order value is no part of the colour: kept, it
// would turn the reference into a palette index.
COLORREF colour_of(int32_t web) { return format::web_colour_to_colour_ref(uint32_t(web) & 0xffffffu); }

bool field_is(int index, const char* word) { return lstrcmpiA(field_text(g_state.fields, index), word) == 0; }

HFONT create_text_font(const int32_t* value, int dpi) {
    const char* face = field_text(g_state.fields, kFace);
    LOGFONTA font = {};
    font.lfHeight = -MulDiv(value[kPoints] ? value[kPoints] : kDefaultPoints, dpi, kPointsPerInch);
    font.lfWidth = value[kCharWidth];
    font.lfWeight = value[kWeight] ? value[kWeight] * kWeightStep : kDefaultWeight;
    font.lfItalic = value[kItalic] != 0;
    font.lfUnderline = value[kUnderline] != 0;
    lstrcpynA(font.lfFaceName, *face ? face : kDefaultFace, LF_FACESIZE);
    return CreateFontIndirectA(&font);
}

// The script's distances, widths and offsets are pixels of a 96 dpi screen.
constexpr TextField kPixelFields[] = {kDistanceX, kDistanceY, kCharWidth, kShadowOffset};

// Draws one entry; used[0] and used[1] are the heights already taken from
// the top and from the bottom, so that lines of one anchor stack.
void draw_background_text(HDC dc, const RECT& client, int dpi, const char* entry, int used[2]) {
    char* expanded = expand_variables(entry);
    if (!expanded) return;
    const bool split = split_fields(g_state.fields, expanded, true);
    heap_free(expanded);
    if (!split) return;
    int32_t value[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) value[i] = number_field(g_state.fields, i, 0);
    for (TextField field : kPixelFields) value[field] = scale_to_dpi(value[field], dpi);
    HFONT font = create_text_font(value, dpi);
    HGDIOBJ previous = SelectObject(dc, font);
    const char* text = field_text(g_state.fields, kText);
    RECT place = {};
    DrawTextA(dc, text, -1, &place, DT_CALCRECT | DT_SINGLELINE);
    int left = value[kDistanceX], top = value[kDistanceY];
    if (field_is(kHorizontalAnchor, "right")) left = client.right - place.right - left;
    if (field_is(kVerticalAnchor, "bottom")) {
        top = client.bottom - place.bottom - top - used[1];
        used[1] = client.bottom - top;
    } else {
        top += used[0];
        used[0] = top + place.bottom;
    }
    OffsetRect(&place, left, top);
    // The shadow, moved right and down by its offset, when there is one;
    // then the text over it.
    for (int pass = value[kShadowOffset] ? 0 : 1; pass < 2; ++pass) {
        const int offset = pass ? 0 : value[kShadowOffset];
        RECT line = place;
        OffsetRect(&line, offset, offset);
        SetTextColor(dc, colour_of(value[pass ? kColour : kShadowColour]));
        DrawTextA(dc, text, -1, &line, DT_SINGLELINE);
    }
    SelectObject(dc, previous);
    DeleteObject(font);
}

void paint_background_texts(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    SetBkMode(dc, TRANSPARENT);
    const int dpi = window_dpi(window);
    int used[2] = {0, 0};
    for (int i = 0; i < kDrawnTextCount; ++i) {
        const char* entry = strlist_get(g_state.background_texts, i);
        if (entry) draw_background_text(dc, client, dpi, entry, used);
    }
    EndPaint(window, &paint);
}

// Band i of the client area, top to bottom, in gradient colour i.
void paint_gradient(HWND window, HDC dc) {
    RECT band;
    GetClientRect(window, &band);
    const int height = band.bottom, bands = int(g_state.gradient_colour_count);
    SelectPalette(dc, g_state.palette, FALSE);
    RealizePalette(dc);
    for (int i = 0; i < bands; ++i) {
        band.top = i * height / bands;
        band.bottom = (i + 1) * height / bands;
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(kReservedPaletteEntries + i));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    UnrealizeObject(g_state.palette);
}

// The window cannot be dragged, and closing it is the wizard's Cancel.
LRESULT CALLBACK background_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND:
            paint_gradient(window, reinterpret_cast<HDC>(wparam));
            return 1;
        case WM_PAINT:
            paint_background_texts(window);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wparam == HTCAPTION) return 0;
            break;
        case WM_NCLBUTTONDBLCLK:
            return 0;
        case WM_DPICHANGED:  // the texts are drawn anew at the new size
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_SYSCOMMAND:
            switch (wparam & kSystemCommandKind) {
                case SC_CLOSE:
                    SendMessageA(g_state.wizard_frame, WM_COMMAND, IDCANCEL, 0);
                    [[fallthrough]];
                case SC_MOVE:
                    return 0;
            }
            break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

HWND create_background_window() {
    HINSTANCE module = g_state.module;
    WNDCLASSEXA window_class = {sizeof(window_class), CS_HREDRAW | CS_VREDRAW, background_procedure, 0, 0, module,
                                LoadIconA(module, MAKEINTRESOURCEA(kProgramIconGroup)),
                                LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr, kBackgroundWindowClass,
                                nullptr};
    RegisterClassExA(&window_class);
    const DWORD frame = g_state.background_title_bar ? WS_CAPTION : WS_POPUP;
    HWND window = CreateWindowExA(0, kBackgroundWindowClass, "", frame | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), GetDesktopWindow(),
                                  nullptr, module, nullptr);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    g_state.background_window = window;
    return window;
}
