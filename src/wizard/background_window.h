// The full-screen window behind the wizard: a colour gradient and up to two
// lines of text. It draws only; closing it asks the wizard to cancel.
#pragma once
#include <windows.h>

constexpr char kBackgroundWindowClass[] = "CarrowsetupBGWindow";

// Creates and shows the window, keeps it as the installer state's background
// window (the wizard frame's parent) and returns it; none when that failed.
HWND create_background_window();
