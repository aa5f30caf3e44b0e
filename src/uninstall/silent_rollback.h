// Undoing a cancelled or failed installation from its live log, without any
// window, in the installer's own process.
#pragma once

// Reads the live log (g_state.live_log_path), deletes it and replays its
// body; returns when everything it lists that can go has gone. A second call
// finds no log and returns at once.
void run_silent_rollback();
