// The one dialog procedure of every wizard page and of the uninstall window:
// fonts, texts, the frame's caption and button labels, painting, label
// colours, brushes and system commands are common; what a page adds comes
// from its PageSteps (page_steps.h).
#pragma once
#include <windows.h>

#include "format/pages.h"

// Sent by a page to itself (second parameter: the shown page index) to
// assign its texts again after the language changed.
constexpr UINT kMessageRefreshTexts = WM_USER + 10;

INT_PTR CALLBACK page_procedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// Gives the page's title the title font and its labels, folder fields and
// Browse button the text font, as the look holds them now.
void give_page_fonts(HWND page);

// Size, maximize and the keyboard menu, which no page and no frame obeys.
bool is_fixed_size_command(WPARAM command);
