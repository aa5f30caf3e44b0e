// Placing the archive's entries: a folder entry becomes a folder, a file
// entry a file with its archived content, times and attributes, unless the
// group's overwrite rules keep the file that is there. A file in use is
// written under a temporary name, to replace the target at the next restart.
// Every placed folder and file is recorded in the install log; every failure
// is put to the user, whose No aborts the installation.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "engine/current_item.h"
#include "frame/progress_bar.h"
#include "readers/archive_walk.h"

// What the install worker hands over with each entry: the installing page,
// which owns the questions, its current-item line and its progress bar with
// the entry area's size, against which a compressed entry moves the bar.
struct PlacementContext {
    HWND page;
    const CurrentItemLine* current_item;
    ProgressBar* progress_bar;
    uint32_t progress_denominator;
};

// skip_contents: a folder entry was refused, and the entries inside it are
// skipped with it.
enum class Placement { go_on, abort, skip_contents };

Placement place_folder_entry(const PlacementContext& context, const char* target_path);
Placement place_file_entry(const PlacementContext& context, const FileGroup& group,
                           const ArchiveEntry& entry, const char* target_path);
// Either of the two, by the entry's kind.
Placement place_entry(const PlacementContext& context, const FileGroup& group,
                      const ArchiveEntry& entry, const char* target_path);
