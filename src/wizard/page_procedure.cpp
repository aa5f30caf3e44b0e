#include "wizard/page_procedure.h"

#include "engine/install_worker.h"
#include "format/control_ids.h"
#include "format/page_fonts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/variables.h"
#include "frame/window_dpi.h"
#include "frame/window_geometry.h"
#include "package/languages.h"
#include "wizard/page_painting.h"
#include "wizard/page_steps.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr int kFirstButton = 1010;  // Back, Next, Cancel, Browse
constexpr int kButtonColumns = 4;
constexpr int kLastTextItem = 19;   // page text i labels control 1000 + i
constexpr int kRepaintedLabels = 3;  // the labels that a language change repaints
// Pages stop short of the frame's right edge, which the frame paints.
constexpr int kPageRightMargin = 3;
constexpr int kStripeTopInset = 90;
constexpr int kStripeBottomInset = 139;
constexpr int kStripeSlant = 50;

// The button text that labels each of the four buttons on a page, '-' for
// a button whose label stays.
constexpr char kButtonLabels[kPageCount][kButtonColumns + 1] = {
    "012-", "012-", "056-", "012-", "----", "----", "0127",
    "----", "012-", "032-", "--2-", "--8-", "--8-",
};

bool is_uninstall_window() { return g_state.shown_page == kUninstallPage; }

void set_expanded_text(HWND window, const char* text) {
    char* expanded = expand_variables(text);
    SetWindowTextA(window, expanded);
    heap_free(expanded);
}

void label_buttons(HWND frame, HWND page, int index) {
    for (int column = 0; column < kButtonColumns; ++column) {
        const char label = kButtonLabels[index][column];
        const int id = kFirstButton + column;
        HWND button = GetDlgItem(frame, id);
        if (!button) button = GetDlgItem(page, id);
        const char* text = label == '-' ? nullptr : get_text(format::TextGroup::button, label - '0');
        if (button && text) SetWindowTextA(button, text);
    }
}

// Fonts and texts of the page's controls, the caption and the button labels.
void assign_texts(HWND page, int index) {
    g_state.shown_page = index;
    g_state.page_window = page;
    HWND frame = GetParent(page);
    const char* caption = get_page_text(index, 0);
    if (g_state.background_window) SetWindowTextA(g_state.background_window, caption);
    // The uninstall window has no frame and carries the caption itself; in
    // uninstall mode no variables exist, so it shows as stored.
    set_expanded_text(frame ? frame : page, caption);
    label_buttons(frame, page, index);
    // A window on a screen other than the one the fonts were made for.
    fit_look_fonts(window_dpi(page));
    give_page_fonts(page);
    for (int item = 1; item <= kLastTextItem; ++item) {
        const char* text = get_page_text(index, item);
        HWND control = GetDlgItem(page, kControlTitle - 1 + item);
        if (control && text) set_expanded_text(control, text);
    }
}

// The title and the first labels repaint over the background; the page
// and its labels under the rectangles repaint with the frame.
void repaint_first_labels(HWND page) {
    HWND frame = GetParent(page);
    for (int id = kControlTitle; id < kControlTitle + kRepaintedLabels; ++id) {
        repaint_under(GetDlgItem(page, id), frame);
    }
}

// Header band, body, the uninstall window's button band and, in the
// standard layout, the slanted accent stripe at the right edge.
void paint_background(HWND page, HDC dc) {
    RECT client;
    GetClientRect(page, &client);
    const int dpi = window_dpi(page);
    const bool window = is_uninstall_window();
    const int band = scale_to_dpi(g_state.button_band_height, dpi);
    const int bottom_band = window ? band : 0;
    if (!window) client.right -= scale_to_dpi(kPageRightMargin, dpi);
    const int header = scale_to_dpi(g_state.header_band_height, dpi);
    fill_band(dc, 0, client.right, header, g_state.header_band_brush);
    const bool header_body = g_state.shown_page == kWelcomePage && g_state.welcome_in_header_colour;
    fill_band(dc, header, client.right, client.bottom - bottom_band,
              header_body ? g_state.header_band_brush : g_state.page_brush);
    if (window) fill_band(dc, client.bottom - band, client.right, client.bottom, g_state.button_band_brush);
    if (g_state.layout_offset) return;
    // The frame's band continues a page's stripe below the page.
    const int slant = band * scale_to_dpi(kStripeSlant, dpi) / (client.bottom + band - bottom_band);
    const POINT stripe[] = {{client.right - scale_to_dpi(kStripeTopInset, dpi), -1},
                            {client.right, -1},
                            {client.right, client.bottom},
                            {client.right - scale_to_dpi(kStripeBottomInset, dpi) + slant, client.bottom}};
    draw_accent_stripe(dc, stripe);
}

INT_PTR colour_label(HDC dc, HWND label) {
    const int id = GetDlgCtrlID(label);
    COLORREF colour = g_state.text_colour;
    if (id == kControlTitle) colour = g_state.title_colour;
    if (is_uninstall_window() && (id == kControlBranding || id == kControlWebAddress)) {
        colour = darkened_button_band_colour();
    }
    SetTextColor(dc, colour);
    if (g_state.shown_page == kDestinationPage && id == kControlFolderLabel) {
        SetBkColor(dc, colour_from_flags(g_state.page_colour));
    } else {
        SetBkMode(dc, TRANSPARENT);
    }
    return INT_PTR(GetStockObject(HOLLOW_BRUSH));
}

void rebuild_brush(HBRUSH& brush, uint32_t colour) {
    DeleteObject(brush);
    brush = CreateSolidBrush(colour_from_flags(colour));
}

void rebuild_brushes() {
    rebuild_brush(g_state.page_brush, g_state.page_colour);
    rebuild_brush(g_state.header_band_brush, g_state.header_band_colour);
    rebuild_brush(g_state.button_band_brush, g_state.button_band_colour);
}

// Enter and Esc on a page act as the frame's Next and Cancel.
void forward_to_frame(HWND page, int command) {
    int forwarded = command == IDOK ? kControlNext : command == IDCANCEL ? kControlCancel : 0;
    if (forwarded) SendMessageA(GetParent(page), WM_COMMAND, forwarded, 0);
}

void clean_up_page() {
    if (g_state.worker_thread) CloseHandle(g_state.worker_thread);
    g_state.worker_thread = nullptr;
    UnrealizeObject(g_state.palette);
}

}  // namespace

INT_PTR CALLBACK page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    const PageSteps& steps = page_steps(message == WM_INITDIALOG ? int(lparam) : g_state.shown_page);
    switch (message) {
    case WM_INITDIALOG:
        assign_texts(page, int(lparam));
        if (steps.initialise) steps.initialise(page);
        return FALSE;
    case kMessageRefreshTexts:
        assign_texts(page, int(lparam));
        repaint_first_labels(page);
        return FALSE;
    case WM_ERASEBKGND:
        paint_background(page, HDC(wparam));
        return TRUE;
    case WM_CTLCOLORSTATIC:
        return colour_label(HDC(wparam), HWND(lparam));
    case WM_SYSCOLORCHANGE:
        rebuild_brushes();
        return TRUE;
    case WM_DPICHANGED:  // only the uninstall window, the one without a frame
        fit_look_fonts(HIWORD(wparam));
        give_page_fonts(page);
        move_to_suggested_place(page, lparam);
        return TRUE;
    case WM_SYSCOMMAND:
        return is_fixed_size_command(wparam);
    case WM_COMMAND:
        if (steps.command && steps.command(page, wparam, lparam)) return TRUE;
        forward_to_frame(page, LOWORD(wparam));
        return TRUE;
    case WM_NOTIFY:
        return steps.notify && steps.notify(page, *reinterpret_cast<const NMHDR*>(lparam));
    case WM_DESTROY:
        clean_up_page();
        if (steps.save) steps.save(page);
        return TRUE;
    }
    return FALSE;
}

void give_page_fonts(HWND page) {
    for (int item = 1; item <= kLastTextItem; ++item) {
        const HFONT font = item == format::kTitleItem      ? g_state.title_font
                           : format::takes_text_font(item) ? g_state.text_font
                                                           : nullptr;
        if (font) SendDlgItemMessageA(page, kControlTitle - 1 + item, WM_SETFONT, WPARAM(font), FALSE);
    }
}

bool is_fixed_size_command(WPARAM command) {
    const WPARAM kind = command & 0xFFF0;
    return kind == SC_SIZE || kind == SC_MAXIMIZE || kind == SC_KEYMENU;
}
