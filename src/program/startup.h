// The numbered start-up stages that build the installer state. Each returns
// false after it has shown its own error message.
#pragma once

bool run_startup_stage(int stage);

// Each loads, once, a library that only windows need: the common controls
// (the wizard's and the removal window's) and rich edit (the wizard's
// pages). False after its error message.
bool load_common_controls();
bool load_rich_edit_library();
