// The archive's entries as the install worker meets them: each with the path
// it lands on. The path component table holds, by depth level, the group's
// expanded target folder (index 0) and the folder entries that enclose the
// entry being walked (index d + 1 for a folder at depth d).
#pragma once
#include "frame/strlist.h"
#include "readers/archive_walk.h"

bool create_path_components(StrList& table);
// Index 0 of an emptied table: the folder with its variables expanded first,
// then its folder tokens.
bool set_group_folder(StrList& table, const char* target_folder);
// A folder entry names the level below it for the entries inside it.
bool record_folder_entry(StrList& table, const ArchiveEntry& entry);
// Indexes 0 to the entry's depth, empty ones skipped, each followed by one
// backslash, then the entry's name; a new text, or none.
char* entry_target_path(const StrList& table, const ArchiveEntry& entry);

// What the worker does with each group and entry; either may be none. A
// false answer stops the walk.
struct EntryPlacer {
    void* context;
    bool (*begin_group)(void* context, const FileGroup& group, const char* target_folder);
    bool (*place_entry)(void* context, const FileGroup& group, const ArchiveEntry& entry,
                        const char* target_path);
};

// Walks the area with a path component table of its own: the group's
// expanded folder, then each entry with its target path, in file order.
WalkResult walk_archive_entries(const EntryArea& area, const EntryPlacer& placer);
