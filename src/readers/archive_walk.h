// The walk over the archive's entry area: file groups in file order, and in
// each group its folder and file entries. Plain code over a read-only view of
// the package, without allocation or system calls, so that it builds for the
// stub and for the host's fuzzing rig alike.
//
// The checksum has covered the area, yet a package may still be built wrong:
// every step stays inside the entry area (and inside its own group), and a
// group or entry that would run past either ends the walk as malformed.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/archive_format.h"
#include "format/package_format.h"

// Positions are byte offsets into the view of the whole package.
struct EntryArea {
    const uint8_t* view;
    uint32_t archive_start;
    uint32_t begin;  // the first group header
    uint32_t end;    // the script block
};

struct FileGroup {
    uint32_t position;  // of the group header
    uint32_t end;       // the first byte after the group
    format::OverwriteMode overwrite_mode;
    format::ComparisonRule comparison_rule;
    bool shared;
    const char* target_folder;  // unexpanded; its NUL lies inside the group
    uint32_t first_entry;
};

struct ArchiveEntry {
    uint32_t position;
    uint32_t next;  // the next entry or the group's end
    const char* name;
    uint32_t depth;
    uint8_t flags;
    format::FileRecord record;   // file entries only, else zero
    const uint8_t* stored_data;  // record.stored_size bytes inside the group

    bool is_file() const { return (flags & format::kEntryIsFile) != 0; }
    bool is_compressed() const { return (flags & format::kEntryCompressed) != 0; }
};

enum class WalkStep : uint8_t { item, end, malformed };
enum class WalkResult : uint8_t { complete, stopped, malformed, out_of_memory };

// The area between the first entry offset and the script offset; false when
// it does not lie inside the view after the archive header.
bool open_entry_area(const uint8_t* view, size_t view_size, uint32_t archive_start,
                     const format::ArchiveHeader& header, EntryArea& area);

// The group header at the position; end once the position reached the script.
WalkStep read_file_group(const EntryArea& area, uint32_t position, FileGroup& group);
// The entry at the position; end once the position reached the group's end.
// An entry whose name is not one plain path component is malformed.
WalkStep read_archive_entry(const EntryArea& area, const FileGroup& group, uint32_t position,
                            ArchiveEntry& entry);

// Where the progress bar stands before the entry at the position: the share
// of the area's bytes before it, in whole percent. The denominator is the
// one the decoder advances the bar against while it inflates an entry.
uint32_t progress_denominator(const EntryArea& area);
uint32_t progress_percent(const EntryArea& area, uint32_t position);

// Callbacks of a walk; any may be none. A false answer stops the walk; the
// group's end is called for every group begun, also one cut short.
struct EntryVisitor {
    void* context;
    bool (*begin_group)(void* context, const FileGroup& group);
    bool (*visit_entry)(void* context, const FileGroup& group, const ArchiveEntry& entry);
    void (*end_group)(void* context, const FileGroup& group);
};

// Every group and entry in file order. Entries before a malformed spot have
// been visited; a caller that must not act on a malformed area checks it
// first with a walk without callbacks.
WalkResult walk_entry_area(const EntryArea& area, const EntryVisitor& visitor);
