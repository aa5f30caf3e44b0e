#include "readers/archive_walk.h"

#include "format/byte_cursor.h"
#include "readers/percent.h"

namespace {

using format::ByteCursor;

constexpr uint32_t kPercent = 100;

// A cursor whose end is the limit, so no read can pass it.
ByteCursor cursor_at(const uint8_t* view, uint32_t limit, uint32_t position) {
    return ByteCursor{view, limit, position, false};
}

// Unlike the cursor's own text read, a text without its NUL before the limit
// fails: the walk hands the texts on as NUL-terminated strings.
bool read_terminated_text(ByteCursor& cursor, const char*& text) {
    size_t start = cursor.position;
    format::TextSpan span = cursor.read_text();
    text = span.text;
    return !cursor.failed && cursor.position == start + span.length + 1;
}

// The heads are packed structs of the format: one bounded copy reads each.
template <class Head>
bool read_head(ByteCursor& cursor, Head& head) {
    const uint8_t* start = cursor.data + cursor.position;
    if (!cursor.take(sizeof(Head))) return false;
    __builtin_memcpy(&head, start, sizeof(Head));
    return true;
}

// Raw content is written at its recorded size straight from the view, so a
// size other than the stored size would read past the stored data.
bool read_file_record(ByteCursor& cursor, ArchiveEntry& entry) {
    if (!read_head(cursor, entry.record)) return false;
    entry.stored_data = cursor.data + cursor.position;
    if (!cursor.take(entry.record.stored_size)) return false;
    return entry.is_compressed() || entry.record.size == entry.record.stored_size;
}

// An entry names one component inside its group's folder. A separator, a
// drive's colon, or a name of dots and spaces alone (the system reads it as
// the folder itself or its parent) would lead the path out of the folder,
// where the product has no business.
bool is_plain_component(const char* name) {
    bool only_dots = true;
    for (const char* p = name; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') return false;
        only_dots = only_dots && (*p == '.' || *p == ' ');
    }
    return !only_dots || !*name;
}

WalkResult walk_group(const EntryArea& area, const FileGroup& group, const EntryVisitor& visitor) {
    WalkResult result = WalkResult::complete;
    if (visitor.begin_group && !visitor.begin_group(visitor.context, group)) result = WalkResult::stopped;
    ArchiveEntry entry;
    for (uint32_t position = group.first_entry; result == WalkResult::complete; position = entry.next) {
        WalkStep step = read_archive_entry(area, group, position, entry);
        if (step == WalkStep::end) break;
        if (step == WalkStep::malformed) {
            result = WalkResult::malformed;
        } else if (visitor.visit_entry && !visitor.visit_entry(visitor.context, group, entry)) {
            result = WalkResult::stopped;
        }
    }
    if (visitor.end_group) visitor.end_group(visitor.context, group);
    return result;
}

}  // namespace

bool open_entry_area(const uint8_t* view, size_t view_size, uint32_t archive_start,
                     const format::ArchiveHeader& header, EntryArea& area) {
    area = EntryArea{view, archive_start, 0, 0};
    // Positions are 32-bit; a larger view only ever holds the area in its start.
    uint32_t size = view_size > UINT32_MAX ? UINT32_MAX : uint32_t(view_size);
    if (!view || archive_start > size) return false;
    uint32_t room = size - archive_start;
    if (header.first_entry_offset < format::kArchiveHeaderSize) return false;
    if (header.first_entry_offset > header.script_offset || header.script_offset > room) return false;
    area.begin = archive_start + header.first_entry_offset;
    area.end = archive_start + header.script_offset;
    return true;
}

WalkStep read_file_group(const EntryArea& area, uint32_t position, FileGroup& group) {
    if (position >= area.end) return WalkStep::end;
    ByteCursor cursor = cursor_at(area.view, area.end, position);
    format::GroupHeader header;
    if (!read_head(cursor, header) || !read_terminated_text(cursor, group.target_folder)) {
        return WalkStep::malformed;
    }
    group.position = position;
    group.overwrite_mode = format::OverwriteMode(header.overwrite_mode);
    group.comparison_rule = format::ComparisonRule(header.comparison_rule);
    group.shared = header.shared != 0;
    // The end lies after the target folder, so every group moves the walk on.
    if (header.group_end > area.end - area.archive_start) return WalkStep::malformed;
    group.end = area.archive_start + header.group_end;
    group.first_entry = uint32_t(cursor.position);
    return group.end < group.first_entry ? WalkStep::malformed : WalkStep::item;
}

WalkStep read_archive_entry(const EntryArea& area, const FileGroup& group, uint32_t position,
                            ArchiveEntry& entry) {
    if (position >= group.end) return WalkStep::end;
    ByteCursor cursor = cursor_at(area.view, group.end, position);
    entry = ArchiveEntry{};
    entry.position = position;
    if (!read_terminated_text(cursor, entry.name)) return WalkStep::malformed;
    entry.depth = cursor.read_u32();
    entry.flags = cursor.read_u8();
    if (cursor.failed || entry.depth > format::kMaxEntryDepth || !is_plain_component(entry.name)) {
        return WalkStep::malformed;
    }
    if (entry.is_file() && !read_file_record(cursor, entry)) return WalkStep::malformed;
    entry.next = uint32_t(cursor.position);
    return WalkStep::item;
}

uint32_t progress_denominator(const EntryArea& area) { return area.end - area.begin; }

uint32_t progress_percent(const EntryArea& area, uint32_t position) {
    uint32_t denominator = progress_denominator(area);
    if (denominator == 0 || position >= area.end) return kPercent;
    if (position <= area.begin) return 0;
    return percent_of(position - area.begin, denominator);
}

WalkResult walk_entry_area(const EntryArea& area, const EntryVisitor& visitor) {
    FileGroup group;
    for (uint32_t position = area.begin;; position = group.end) {
        WalkStep step = read_file_group(area, position, group);
        if (step == WalkStep::end) return WalkResult::complete;
        if (step == WalkStep::malformed) return WalkResult::malformed;
        WalkResult result = walk_group(area, group, visitor);
        if (result != WalkResult::complete) return result;
    }
}
