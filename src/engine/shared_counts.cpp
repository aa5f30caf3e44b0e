#include "engine/shared_counts.h"

#include "frame/heap.h"
#include "frame/registry.h"

namespace {

constexpr char kSharedCountsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

}  // namespace

// A value shorter than a count is read as far as it goes, the missing high
// bytes taken as zero, so a damaged value cannot read past its data.
DWORD read_shared_count(const char* file_path) {
    DWORD size = 0;
    auto* data = static_cast<BYTE*>(
        read_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file_path, nullptr, &size));
    if (!data) return 0;
    DWORD count = 0;
    for (DWORD i = 0; i < sizeof(count) && i < size; ++i) count |= DWORD(data[i]) << (8 * i);
    heap_free(data);
    return count;
}

DWORD change_shared_count(const char* file_path, CountDirection direction) {
    DWORD count = read_shared_count(file_path);
    if (direction == CountDirection::up) {
        ++count;
    } else if (count) {
        --count;
    }
    if (!count) {
        delete_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file_path);
    } else {
        write_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file_path, REG_DWORD, &count,
                             sizeof(count));
    }
    return count;
}
