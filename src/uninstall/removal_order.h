// The order of a removal: the log is walked backwards once for each pass.
// The uninstaller, its log and its registration go after everything else,
// so that a removal stopped halfway (the copy killed, the machine switched
// off) can be started again for the rest; the folders go last, so that the
// one holding the uninstaller is empty by then.
#pragma once

#include "readers/log_text.h"

enum class RemovalPass { product, uninstaller, folders };
constexpr int kRemovalPasses = 3;

// What tells the uninstaller's own lines: its files share the log's folder
// and name but for the extension; its registration lies below the system's
// uninstall key.
struct OwnLines {
    char* log_stem;  // the log path without its extension
};

// Without a log path, or memory, no file counts as the uninstaller's own.
void note_own_lines(OwnLines& own, const char* log_path);
void forget_own_lines(OwnLines& own);
RemovalPass pass_of_line(const LogLine& line, const OwnLines& own);
