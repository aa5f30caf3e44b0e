/*
 * Runs the archive walk with three callbacks that keep a table of path components in step with it
 * and hand the placer each entry with its full path. Starting a group empties the table and stores
 * the expanded folder at index 0; folder entries then overwrite the slot of their level. The
 * callbacks share one PlacementWalk, whose flag tells a failed allocation from a stop the placer
 * asked for.
 */
#include "package/archive_entries.h"

#include "frame/heap.h"
#include "frame/variables.h"

namespace {

// An empty text is stored as an empty slot, which the join skips: an empty
// folder contributes no lone backslash to the paths below it.
bool set_component(StrList& table, int index, const char* text) {
    return strlist_set(table, index, text && *text ? text : nullptr);
}

struct PlacementWalk {
    StrList table;
    const EntryPlacer* placer;
    bool out_of_memory;
};

bool begin_placement_group(void* context, const FileGroup& group) {
    auto* walk = static_cast<PlacementWalk*>(context);
    if (!set_group_folder(walk->table, group.target_folder)) {
        walk->out_of_memory = true;
        return false;
    }
    const char* folder = strlist_get(walk->table, 0);
    return !walk->placer->begin_group ||
           walk->placer->begin_group(walk->placer->context, group, folder ? folder : "");
}

bool place_walked_entry(void* context, const FileGroup& group, const ArchiveEntry& entry) {
    auto* walk = static_cast<PlacementWalk*>(context);
    char* path = entry_target_path(walk->table, entry);
    if (!path || (!entry.is_file() && !record_folder_entry(walk->table, entry))) {
        heap_free(path);
        walk->out_of_memory = true;
        return false;
    }
    bool going_on = !walk->placer->place_entry ||
                    walk->placer->place_entry(walk->placer->context, group, entry, path);
    heap_free(path);
    return going_on;
}

void end_placement_group(void* context, const FileGroup&) {
    strlist_clear(static_cast<PlacementWalk*>(context)->table);
}

}  // namespace

bool create_path_components(StrList& table) { return strlist_create(table); }

bool set_group_folder(StrList& table, const char* target_folder) {
    strlist_clear(table);
    char* with_variables = expand_variables(target_folder);
    char* expanded = with_variables ? expand_folder_tokens(with_variables) : nullptr;
    bool stored = expanded && set_component(table, 0, expanded);
    heap_free(with_variables);
    heap_free(expanded);
    return stored;
}

bool record_folder_entry(StrList& table, const ArchiveEntry& entry) {
    // A folder "bin" at depth 0 goes to index 1, so a file at depth 1 gets the group's folder,
    // "bin" and its own name. Slots left deeper by an earlier folder do not matter, since a join
    // stops at the entry's depth.
    return set_component(table, int(entry.depth) + 1, entry.name);
}

char* entry_target_path(const StrList& table, const ArchiveEntry& entry) {
    return strlist_join(table, int(entry.depth), entry.name);
}

WalkResult walk_archive_entries(const EntryArea& area, const EntryPlacer& placer) {
    PlacementWalk walk{{}, &placer, false};
    if (!create_path_components(walk.table)) return WalkResult::out_of_memory;
    EntryVisitor visitor{&walk, begin_placement_group, place_walked_entry, end_placement_group};
    WalkResult result = walk_entry_area(area, visitor);
    strlist_destroy(walk.table);
    // A callback can only answer false, so the flag has to override the walk's own result.
    return walk.out_of_memory ? WalkResult::out_of_memory : result;
}
