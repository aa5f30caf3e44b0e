// The installing page's current-item line: the path being worked on, cut in
// its middle to fit the line's width.
//
// The worker never waits for the page's thread to show an item: a text sent
// across threads for each file would cost a round trip per file, more than
// placing a small file. It leaves its latest text for the page instead (one
// not yet shown is dropped), and the page's own thread shows what it finds
// there a few times a second; so the line samples the items. Only a phase's
// last text is sent and waited for, so that it stands exactly.
#pragma once
#include <windows.h>

// The room a path needs after its end for the shortening.
constexpr int kPathEllipsisRoom = 4;

// Shortens the path in place (kPathEllipsisRoom characters after it) to the
// line's width, an ellipsis for the folders that do not fit.
void shorten_path_to_line(HWND line, char* path);

struct CurrentItemLine {
    HWND page;  // repaints under the line after each change, so the line shows at once
    HWND line;  // none: nothing is shown
};

// On the page's thread, before the worker starts: the page's timer shows
// what the worker leaves, until the page is destroyed.
void start_showing_current_items(HWND page);
// The timer's step: shows the text left for the line, if any.
void show_waiting_current_item();

void take_current_item_line(HWND page, HWND line, CurrentItemLine& item);
// Drops a text that was not shown any more.
void release_current_item_line(CurrentItemLine& item);

// Leaves the text as it stands, or a path to be shortened with an ellipsis
// in place of the folders that do not fit.
void show_current_item(const CurrentItemLine& item, const char* text);
void show_current_path(const CurrentItemLine& item, const char* path);
// Shows the text at once, a text left before it dropped.
void settle_current_item(const CurrentItemLine& item, const char* text);
