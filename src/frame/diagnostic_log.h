// The diagnostic log that a deployment asks for with /LOG=: what the run did,
// one time-stamped line at a time, for a person reading it afterwards. It is
// never the install log, and a log that cannot be written never stops a run.
#pragma once
#include <windows.h>

// Creates the file (replacing one there); without it every note is dropped.
void open_diagnostic_log(const char* path);
// One line: the time, the event and, when given, its detail.
void note_diagnostic(const char* event, const char* detail = nullptr);
void close_diagnostic_log();
// A change the installation made, by the kind letter of its install log line.
void note_recorded_change(char kind, const char* text);
