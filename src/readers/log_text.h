// The install log's text as the uninstaller meets it: bytes of a file that
// anyone with write access to the installation folder may have changed.
// Plain code over a byte range, without allocation or system calls, so that
// the host's fuzz target runs the very same code. Lines are cut in place:
// the line feed that ends a line becomes its zero byte.
#pragma once
#include <stddef.h>

#include "format/log_format.h"

struct LogHeader {
    const char* title;     // line 2
    const char* name;      // line 3
    const char* settings;  // line 4, the comma-separated look
    char* body;            // after line 4's line feed
    size_t body_size;
};

// Cuts the four header lines of the text (size bytes, one zero byte after
// them). False when line 1 is not the signature or a header line has no
// line feed; the text may then be partly cut.
bool cut_log_header(char* text, size_t size, LogHeader& header);

// A body line: its kind letter and the text after the kind and its comma
// (empty for a line shorter than two characters).
struct LogLine {
    char kind;
    const char* text;
};

// The walk from the body's last line feed back to its first line; bytes
// after the last line feed belong to no line.
struct LineWalk {
    char* body;
    size_t end;  // position of the current line's line feed
    size_t line_feeds;
    bool done;
};

size_t count_line_feeds(const char* body, size_t size);
// False when the body holds no line feed: then there is no line to walk.
bool start_line_walk(char* body, size_t size, LineWalk& walk);
// The next line from the end, cut at its line feed; false after the first.
bool take_previous_line(LineWalk& walk, LogLine& line);
