/*
 * Turns group and entry plans into the bytes of an archive's entry area. entry_area() appends the
 * groups in order and tells each one where it begins, because a group's header holds the offset of
 * its own end. The overrides whose names end in _field replace only the value written, so a plan
 * can contradict its own data.
 */
#include "entry_area_writer.h"

namespace testpkg {

namespace {

void append_u32(Bytes& out, uint32_t value) {
    uint8_t field[4];
    format::write_u32le(field, value);
    out.insert(out.end(), field, field + 4);
}

void append_u64(Bytes& out, uint64_t value) {
    append_u32(out, uint32_t(value));
    append_u32(out, uint32_t(value >> 32));
}

void append_text(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// An override counts even when it is 0, and it changes this byte alone: whether a file record
// follows still depends on entry.file.
uint8_t entry_flags(const EntryPlan& entry) {
    if (entry.flags_field) return *entry.flags_field;
    return uint8_t((entry.file ? format::kEntryIsFile : 0) | (entry.compressed ? format::kEntryCompressed : 0));
}

void append_file_record(Bytes& out, const EntryPlan& entry) {
    // The stored size below counts these bytes, overridden or not, while the size field counts the
    // content before compression.
    const Bytes stored = entry.stored.value_or(stored_data(entry));
    append_u32(out, entry.attributes);
    append_u64(out, entry.creation_time);
    append_u64(out, entry.last_access_time);
    append_u64(out, entry.last_write_time);
    append_u32(out, 0);  // size high
    append_u32(out, entry.size_field.value_or(uint32_t(entry.content.size())));
    append_u32(out, entry.version_high);
    append_u32(out, entry.version_low);
    append_u32(out, entry.stored_size_field.value_or(uint32_t(stored.size())));
    out.insert(out.end(), stored.begin(), stored.end());
}

}  // namespace

EntryPlan folder_entry(const std::string& name, uint32_t depth) {
    EntryPlan entry;
    entry.name = name;
    entry.depth = depth;
    return entry;
}

EntryPlan file_entry(const std::string& name, uint32_t depth, const Bytes& content, bool compressed) {
    EntryPlan entry = folder_entry(name, depth);
    entry.file = true;
    entry.compressed = compressed;
    entry.content = content;
    return entry;
}

Bytes stored_data(const EntryPlan& entry) {
    return entry.compressed ? compress_sync_flushed(entry.content) : entry.content;
}

Bytes entry_bytes(const EntryPlan& entry) {
    Bytes out;
    append_text(out, entry.name);
    append_u32(out, entry.depth);
    out.push_back(entry_flags(entry));
    if (entry.file) append_file_record(out, entry);
    return out;
}

Bytes group_bytes(const GroupPlan& group, uint32_t group_offset) {
    Bytes body;
    append_text(body, group.target_folder);
    for (const EntryPlan& entry : group.entries) {
        Bytes bytes = entry_bytes(entry);
        body.insert(body.end(), bytes.begin(), bytes.end());
    }
    // The end counts from the archive start, so the body must be complete first. The five fields
    // below take 20 bytes, which kGroupHeaderSize has to match: a group at offset 100 with an
    // empty folder name and no entries then ends at 121.
    const uint32_t end = group_offset + format::kGroupHeaderSize + uint32_t(body.size());
    Bytes out;
    append_u32(out, group.group_end_field.value_or(end));
    append_u32(out, group.overwrite_mode);
    append_u32(out, group.comparison_rule);
    append_u32(out, group.shared);
    append_u32(out, 0);  // reserved
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes entry_area(const std::vector<GroupPlan>& groups, uint32_t first_entry_offset) {
    Bytes out;
    for (const GroupPlan& group : groups) {
        // The offset comes from the bytes really written, so a false group_end_field in one group
        // does not move the next.
        Bytes bytes = group_bytes(group, first_entry_offset + uint32_t(out.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

}  // namespace testpkg
