// What one page adds to the common page procedure. Every member may be null.
#pragma once
#include <windows.h>

struct PageSteps {
    // WM_INITDIALOG, after the fonts and the text assignment.
    void (*initialise)(HWND page);
    // WM_DESTROY, after the common clean-up: the page saves its fields.
    void (*save)(HWND page);
    // WM_COMMAND; true when the page handled it.
    bool (*command)(HWND page, WPARAM wparam, LPARAM lparam);
    // WM_NOTIFY; true when the page handled it.
    bool (*notify)(HWND page, const NMHDR& header);
};

// The steps of page index 0..12; a page without steps of its own gets an
// empty record.
const PageSteps& page_steps(int page_index);
