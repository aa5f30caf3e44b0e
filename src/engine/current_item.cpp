#include "engine/current_item.h"

#include "frame/heap.h"
#include "frame/text_utils.h"
#include "frame/window_geometry.h"

namespace {

// The shortening may write up to four characters past the text's end.
constexpr int kEllipsisRoom = 4;
constexpr UINT kShortenPath = DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE;

}  // namespace

// The line's own font goes into its context, so that the shortening
// measures the text as the line draws it.
void take_current_item_line(HWND page, HWND line, CurrentItemLine& item) {
    item = CurrentItemLine{page, line, line ? GetDC(line) : nullptr, {}};
    if (!line) return;
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(line, WM_GETFONT, 0, 0));
    if (item.context && font) SelectObject(item.context, font);
    GetClientRect(line, &item.width);
    item.width.bottom = item.width.top;
}

void release_current_item_line(CurrentItemLine& item) {
    if (item.context) ReleaseDC(item.line, item.context);
    item.context = nullptr;
}

void show_current_item(const CurrentItemLine& item, const char* text) {
    if (!item.line) return;
    // The page repaints when its own thread comes to it: waiting for that
    // here would cost the worker a round trip to the main thread per file.
    SetWindowTextA(item.line, text);
    repaint_under(item.line, item.page);
}

void show_current_path(const CurrentItemLine& item, const char* path) {
    if (!item.line) return;
    char* shortened = copy_text(path, kEllipsisRoom);
    if (!shortened) return;
    if (item.context) {
        RECT area = item.width;
        DrawTextExA(item.context, shortened, -1, &area, kShortenPath, nullptr);
    }
    show_current_item(item, shortened);
    heap_free(shortened);
}
