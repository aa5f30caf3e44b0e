// Whether a group's file replaces a file already at its target, under the
// group's overwrite mode and comparison rule.
#pragma once
#include <windows.h>

#include "engine/file_versions.h"
#include "format/archive_format.h"

// An archived time as the system takes it.
inline FILETIME as_file_time(uint64_t time) { return FILETIME{DWORD(time), DWORD(time >> 32)}; }

// How the archived file compares with the existing one: -1 older or
// smaller, 0 equal, 1 newer or greater.
struct FileComparison {
    int time_order;
    int version_order;
    bool existing_versioned;
};

// The decision alone. A mode outside the format passes neither test, so
// only a rule that needs no test replaces.
bool decide_replacement(format::OverwriteMode mode, format::ComparisonRule rule,
                        const FileComparison& comparison);

// Compares the record with the file at the path (its last write time given,
// its version queried when the rule looks at versions) and decides.
bool replaces_existing_file(format::OverwriteMode mode, format::ComparisonRule rule,
                            const format::FileRecord& record, const char* path,
                            const FILETIME& existing_write_time);
