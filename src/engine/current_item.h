// The installing page's current-item line: the path being worked on, cut in
// its middle to fit the line's width.
#pragma once
#include <windows.h>

struct CurrentItemLine {
    HWND page;  // updated after each change, so the line shows at once
    HWND line;  // none: nothing is shown
    HDC context;
    RECT width;  // the line's width and no height: the shortening measures one line
};

// Takes the line's device context, kept until the line is released.
void take_current_item_line(HWND page, HWND line, CurrentItemLine& item);
void release_current_item_line(CurrentItemLine& item);

// Shows the text as it stands, or a path shortened with an ellipsis in place
// of the folders that do not fit.
void show_current_item(const CurrentItemLine& item, const char* text);
void show_current_path(const CurrentItemLine& item, const char* path);
