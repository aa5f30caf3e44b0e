// Moving a file over another, or deleting it, when the system starts next:
// for files that a running program holds open. The platform's delayed move is
// tried first; where it is missing or fails, a long target name goes to the
// run-once list and anything else to the "[Rename]" section of wininit.ini.
#pragma once

// The platform's delayed move (target none: delete the source). Tests
// replace it to reach the mechanisms behind it.
using DelayedMove = bool (*)(const char* source, const char* target);
extern DelayedMove g_delayed_move;

// Target none schedules the deletion of the source. Nothing is reported:
// when every mechanism fails, the file simply stays as it is.
void schedule_at_restart(const char* source, const char* target);

// Whether the file name fits the 8.3 form: at most 8 characters before its
// first dot and at most 3 after it.
bool is_short_file_name(const char* name);
