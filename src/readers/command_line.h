// The switches of a package that reads its command line. Plain code over the
// text, without allocation or system calls, so that it builds for the stub
// and for the host's fuzzing rig alike.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/byte_cursor.h"

struct CommandLine {
    bool silent;      // /S
    bool no_restart;  // /NORESTART
    bool help;        // /?
    bool has_language;
    uint16_t language;          // /LANG=id, decimal
    format::TextSpan folder;    // /D=, the rest of the line; empty when absent
    format::TextSpan log_path;  // /LOG=, one word or a quoted text
    format::TextSpan unknown;   // the first word that is no switch
};

// Reads the line the system gives the process: the program path first
// (quoted or one word), then the switches, case-insensitive, separated by
// blanks. False, with unknown naming the word, at a word it does not know;
// the switches before it are filled in.
bool read_command_line(const char* text, size_t length, CommandLine& line);
