// Undoing a cancelled or failed installation from its live log, without any
// window, in the installer's own process.
#pragma once

// Reads the live log (g_state.live_log_path), deletes it and replays its
// body; returns when everything it lists that can go has gone. A second call
// finds no log and returns at once.
void run_silent_rollback();

// A live log that a killed installation left at the path: when it is the
// product's (the name of its header, letter case aside), its body is
// replayed as above and the file deleted; true then. The header's texts and
// look are not taken over.
bool roll_back_left_live_log(const char* path, const char* product_name);
