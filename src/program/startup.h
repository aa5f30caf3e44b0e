// The numbered start-up stages that build the installer state. Each returns
// false after it has shown its own error message.
#pragma once

bool run_startup_stage(int stage);

// Loads the rich edit library that the wizard's pages need, once; false
// after its error message.
bool load_rich_edit_library();
