#pragma once

#include "driver_session.h"

namespace carrow_driver {

// Each throws StepFailure when it does not see what it expects.

// Program lifetime and timing.
void launch_program(DriverSession& session, const StepArguments& arguments);
void wait_for_exit(DriverSession& session, const StepArguments& arguments);
void sleep_for(DriverSession& session, const StepArguments& arguments);
// Waits up to the seconds for a visible control of the window to read the
// text; prints "time LABEL SECONDS" from the performance counter.
void wait_for_text(DriverSession& session, const StepArguments& arguments);
void print_time(DriverSession& session, const StepArguments& arguments);

// Ordinary windows and their controls.
void wait_for_window(DriverSession& session, const StepArguments& arguments);
// A window of another process, such as one the program started and handed
// over to; that process's windows are the ones looked at from then on.
void follow_window(DriverSession& session, const StepArguments& arguments);
void expect_text(DriverSession& session, const StepArguments& arguments);
void print_text(DriverSession& session, const StepArguments& arguments);
void click_control(DriverSession& session, const StepArguments& arguments);
void save_screenshot(DriverSession& session, const StepArguments& arguments);
void press_alt_f4(DriverSession& session, const StepArguments& arguments);
// Real keyboard input (a key name: space, tab, shift-tab, enter, escape,
// down, up, page-down, end) and what it leaves: the focused control, a
// control's enabled state (1 or 0), a tree's ticks depth first ("1" ticked).
void press_key(DriverSession& session, const StepArguments& arguments);
void expect_focus(DriverSession& session, const StepArguments& arguments);
void expect_enabled(DriverSession& session, const StepArguments& arguments);
void expect_ticks(DriverSession& session, const StepArguments& arguments);

// Child dialogs inside the current window (wizard pages) and list choices.
void select_page(DriverSession& session, const StepArguments& arguments);
void select_frame(DriverSession& session, const StepArguments& arguments);
void choose_item(DriverSession& session, const StepArguments& arguments);
// Typing into an edit control, which tells its owner of the change.
void type_text(DriverSession& session, const StepArguments& arguments);

// Previews: every page shown is photographed into the folder as
// STEMNN-PAGE.png and its texts checked (see steps_preview.cpp); the wizard
// is led with Next to Finish, the language list set to the item given.
void walk_wizard(DriverSession& session, const StepArguments& arguments);
void walk_removal(DriverSession& session, const StepArguments& arguments);

// Message boxes.
void wait_for_message_box(DriverSession& session, const StepArguments& arguments);
void expect_message_box(DriverSession& session, const StepArguments& arguments);
void print_message_box(DriverSession& session, const StepArguments& arguments);
void press_button(DriverSession& session, const StepArguments& arguments);

}  // namespace carrow_driver
