// Writes archive entry areas for tests: file groups with their target folder
// and overwrite policy, and folder and file entries, raw or compressed. Every
// field the reader checks can be given a wrong value on purpose.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/archive_format.h"
#include "format/package_format.h"
#include "package_writer.h"

namespace testpkg {

struct EntryPlan {
    std::string name;
    uint32_t depth = 0;
    bool file = false;
    bool compressed = false;
    uint32_t attributes = format::kNormalFileAttributes;
    uint64_t creation_time = 0;
    uint64_t last_access_time = 0;
    uint64_t last_write_time = 0;
    uint32_t version_high = 0;
    uint32_t version_low = 0;
    Bytes content;  // the file's content after decoding
    // Overrides; by default the stored data is the content, raw or as a
    // sync-flushed zlib stream, and the fields match it.
    std::optional<Bytes> stored;
    std::optional<uint32_t> size_field;
    std::optional<uint32_t> stored_size_field;
    std::optional<uint8_t> flags_field;
};

EntryPlan folder_entry(const std::string& name, uint32_t depth);
EntryPlan file_entry(const std::string& name, uint32_t depth, const Bytes& content, bool compressed = false);

struct GroupPlan {
    std::string target_folder;
    uint32_t overwrite_mode = uint32_t(format::OverwriteMode::always);
    uint32_t comparison_rule = uint32_t(format::ComparisonRule::last_write_time);
    uint32_t shared = 0;
    std::vector<EntryPlan> entries;
    std::optional<uint32_t> group_end_field;  // relative to the archive start
};

// The stored data an entry carries by default.
Bytes stored_data(const EntryPlan& entry);
// One entry: name, depth, flags and, for a file, its record and stored data.
Bytes entry_bytes(const EntryPlan& entry);
// One group beginning at the offset (from the archive start).
Bytes group_bytes(const GroupPlan& group, uint32_t group_offset);
// The groups one after another from the first entry offset on, as
// PackagePlan::entries takes them (build_package puts them right after the
// archive header).
Bytes entry_area(const std::vector<GroupPlan>& groups,
                 uint32_t first_entry_offset = format::kArchiveHeaderSize);

}  // namespace testpkg
