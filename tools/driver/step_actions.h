#pragma once

#include "driver_session.h"

namespace carrow_driver {

// Each throws StepFailure when it does not see what it expects.

// Program lifetime and timing.
void launch_program(DriverSession& session, const StepArguments& arguments);
void wait_for_exit(DriverSession& session, const StepArguments& arguments);
void sleep_for(DriverSession& session, const StepArguments& arguments);

// Ordinary windows and their controls.
void wait_for_window(DriverSession& session, const StepArguments& arguments);
void expect_text(DriverSession& session, const StepArguments& arguments);
void print_text(DriverSession& session, const StepArguments& arguments);
void click_control(DriverSession& session, const StepArguments& arguments);
void save_screenshot(DriverSession& session, const StepArguments& arguments);

// Message boxes.
void wait_for_message_box(DriverSession& session, const StepArguments& arguments);
void expect_message_box(DriverSession& session, const StepArguments& arguments);
void print_message_box(DriverSession& session, const StepArguments& arguments);
void press_button(DriverSession& session, const StepArguments& arguments);

}  // namespace carrow_driver
