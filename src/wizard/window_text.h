// Reading what the user typed into a control.
#pragma once
#include <windows.h>

// A new copy of the window's text; none when memory ran out.
char* copy_window_text(HWND window);
