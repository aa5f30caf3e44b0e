#include "engine/current_item.h"

#include "frame/heap.h"
#include "frame/latest_slot.h"
#include "frame/text_utils.h"
#include "frame/window_geometry.h"

namespace {

constexpr UINT kShortenPath = DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE;
constexpr UINT_PTR kShowTimer = 0x4349;
constexpr UINT kShowInterval = 40;  // ms: smooth to the eye, a few dozen texts a second at most

// A text on its way to a line, with room for the ellipsis.
struct WaitingText {
    HWND page;
    HWND line;
    bool is_path;
    char text[1];
};

// The one hand-over between the worker and the page's thread.
LatestSlot g_waiting_text;

WaitingText* take_waiting_text() { return static_cast<WaitingText*>(take_latest(g_waiting_text)); }

void leave_text(const CurrentItemLine& item, const char* text, bool is_path) {
    if (!item.line) return;
    auto* waiting = static_cast<WaitingText*>(heap_alloc(sizeof(WaitingText) + lstrlenA(text) + kPathEllipsisRoom));
    if (!waiting) return;
    *waiting = WaitingText{item.page, item.line, is_path, {}};
    append_text(waiting->text, text);
    leave_latest(g_waiting_text, waiting);
}

void set_line_text(HWND page, HWND line, const char* text) {
    SetWindowTextA(line, text);
    repaint_under(line, page);
}

void CALLBACK show_on_timer(HWND, UINT, UINT_PTR, DWORD) { show_waiting_current_item(); }

}  // namespace

// Measured with the line's own font, as the line draws the text.
void shorten_path_to_line(HWND line, char* path) {
    HDC context = GetDC(line);
    if (!context) return;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0));
    if (font) SelectObject(context, font);
    RECT area;
    GetClientRect(line, &area);
    area.bottom = area.top;
    DrawTextExA(context, path, -1, &area, kShortenPath, nullptr);
    ReleaseDC(line, context);
}

void start_showing_current_items(HWND page) { SetTimer(page, kShowTimer, kShowInterval, show_on_timer); }

void show_waiting_current_item() {
    WaitingText* waiting = take_waiting_text();
    if (!waiting) return;
    if (waiting->is_path) shorten_path_to_line(waiting->line, waiting->text);
    set_line_text(waiting->page, waiting->line, waiting->text);
    heap_free(waiting);
}

void take_current_item_line(HWND page, HWND line, CurrentItemLine& item) { item = CurrentItemLine{page, line}; }

void release_current_item_line(CurrentItemLine& item) {
    if (item.line) heap_free(take_waiting_text());
    item.line = nullptr;
}

void show_current_item(const CurrentItemLine& item, const char* text) { leave_text(item, text, false); }

void show_current_path(const CurrentItemLine& item, const char* path) { leave_text(item, path, true); }

// The page's thread answers the text only after a timer step it may be in,
// so the text stands last.
void settle_current_item(const CurrentItemLine& item, const char* text) {
    if (!item.line) return;
    heap_free(take_waiting_text());
    set_line_text(item.page, item.line, text);
}
