// Undoing one install log line: one function per line kind, reached from a
// small table.
#pragma once
#include <windows.h>

#include "frame/strlist.h"
#include "uninstall/log_text.h"

struct LineRemoval {
    HWND window;          // none in a silent rollback
    StrList fields;       // the worker thread's own field list
    const char* status;   // kept from line to line until a line sets another
    const char* display;  // what the line acted on, for the file line; empty when nothing
};

// A line of an unknown kind does nothing and keeps the status.
void remove_log_line(LineRemoval& removal, const LogLine& line);
