// The wizard frame: the outer window of install mode, which carries Back,
// Next and Cancel and shows one page at a time.
#pragma once
#include <windows.h>

constexpr int kControlBack = 1010;
constexpr int kControlCancel = 1012;

// Creates the frame (modeless) over the background window or the desktop;
// g_state.wizard_frame is null when that failed.
void create_wizard_frame();
