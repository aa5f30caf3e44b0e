// The archive entry walk over any package: every group and entry the walk
// hands out must lie inside the entry area and its group, in file order,
// with its texts terminated and its stored data inside the entry. Only the
// entry area is readable during the walk: the bytes before it are poisoned
// and the block ends where it ends, so any read outside it is caught.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "readers/archive_walk.h"
#include "readers/package_layout.h"

namespace {

constexpr uint32_t kShadowGranule = 8;  // the bytes one shadow byte of the address checks covers

struct WalkCheck {
    EntryArea area;
    uint32_t next_group;
    uint32_t next_entry;
    uint32_t last_percent;
    std::vector<std::string> components;  // the path component table, as texts
};

WalkCheck& check_of(void* context) { return *static_cast<WalkCheck*>(context); }

bool check_group(void* context, const FileGroup& group) {
    WalkCheck& check = check_of(context);
    FUZZ_CHECK(group.position == check.next_group);
    FUZZ_CHECK(group.first_entry == group.position + format::kGroupHeaderSize + std::strlen(group.target_folder) + 1);
    FUZZ_CHECK(group.first_entry <= group.end && group.end <= check.area.end);
    check.components.assign(1, group.target_folder);
    check.next_entry = group.first_entry;
    return true;
}

std::string target_path(const WalkCheck& check, const ArchiveEntry& entry) {
    std::string path;
    for (size_t i = 0; i <= entry.depth && i < check.components.size(); ++i) {
        if (!check.components[i].empty()) path += check.components[i] + "\\";
    }
    return path + entry.name;
}

void record_folder(WalkCheck& check, const ArchiveEntry& entry) {
    if (check.components.size() < entry.depth + 2) check.components.resize(entry.depth + 2);
    check.components[entry.depth + 1] = entry.name;
}

// What file placement will do with the stored data: copy a raw file at its
// recorded size, inflate a compressed one into a block of that size.
void place_file(const WalkCheck& check, const ArchiveEntry& entry) {
    FUZZ_CHECK(entry.stored_data + entry.record.stored_size == check.area.view + entry.next);
    if (entry.record.size > fuzz::kMaxBlockSize) return;
    if (entry.is_compressed()) {
        fuzz::decode_checked(entry.stored_data, entry.record.stored_size, entry.record.size);
        return;
    }
    std::vector<uint8_t> content(entry.record.size);
    if (!content.empty()) std::memcpy(content.data(), entry.stored_data, content.size());
}

bool check_entry(void* context, const FileGroup& group, const ArchiveEntry& entry) {
    WalkCheck& check = check_of(context);
    FUZZ_CHECK(entry.position == check.next_entry);
    FUZZ_CHECK(entry.position < entry.next && entry.next <= group.end);
    FUZZ_CHECK(entry.position + std::strlen(entry.name) < entry.next);
    FUZZ_CHECK(entry.depth <= format::kMaxEntryDepth);
    uint32_t percent = progress_percent(check.area, entry.position);
    FUZZ_CHECK(percent >= check.last_percent && percent < 100);
    check.last_percent = percent;
    std::string path = target_path(check, entry);
    FUZZ_CHECK(path.size() >= std::strlen(entry.name));
    if (entry.is_file()) {
        place_file(check, entry);
    } else {
        record_folder(check, entry);
    }
    check.next_entry = entry.next;
    return true;
}

void end_group(void* context, const FileGroup& group) {
    WalkCheck& check = check_of(context);
    check.next_group = group.end;
    check.components.clear();
}

format::ArchiveHeader archive_header_of(const uint8_t* data, size_t size, uint32_t archive_start) {
    uint8_t bytes[format::kArchiveHeaderSize] = {};
    fuzz::PackageFile file{data, size, 0};
    file.seek(archive_start);
    file.read(bytes, sizeof(bytes));
    return parse_archive_header(bytes);
}

void walk_checked(const EntryArea& area) {
    WalkCheck check{area, area.begin, 0, 0, {}};
    WalkResult result = walk_entry_area(area, EntryVisitor{&check, check_group, check_entry, end_group});
    FUZZ_CHECK(result == WalkResult::complete || result == WalkResult::malformed);
    if (result == WalkResult::complete) FUZZ_CHECK(check.next_group == area.end);
    // The check without callbacks comes to the same verdict.
    FUZZ_CHECK(walk_entry_area(area, EntryVisitor{}) == result);
    FUZZ_CHECK(progress_percent(area, area.end) == 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < format::kPackageHeaderSize || size > UINT32_MAX) return 0;
    const uint32_t archive_start = format::read_u16le(data + format::kArchiveOffsetField);
    if (archive_start == 0) return 0;
    EntryArea area;
    if (!open_entry_area(data, size, archive_start, archive_header_of(data, size, archive_start), area)) return 0;
    FUZZ_CHECK(area.begin <= area.end && area.end <= size);

    // A block that ends with the area and hides what comes before it; the
    // area starts on a shadow granule so that the hidden part is hidden whole.
    const uint32_t pad = (kShadowGranule - area.begin % kShadowGranule) % kShadowGranule;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(pad + area.end));
    std::memcpy(block + pad, data, area.end);
    ASAN_POISON_MEMORY_REGION(block, pad + area.begin);
    area.view = block + pad;
    walk_checked(area);
    ASAN_UNPOISON_MEMORY_REGION(block, pad + area.begin);
    std::free(block);
    return 0;
}
