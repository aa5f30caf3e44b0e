// The wizard frame: the outer window of install mode, which carries Back,
// Next and Cancel and shows one page at a time.
#pragma once
#include <windows.h>

#include "format/control_ids.h"
#include "format/pages.h"

// The exit page index after the finish page was closed; the end of the run
// takes it for the finish page.
constexpr int kFinishedExitPage = 12;

// Creates the frame (modeless) over the background window or the desktop;
// g_state.wizard_frame stays null when the script enables no page or the
// creation failed.
void create_wizard_frame();
