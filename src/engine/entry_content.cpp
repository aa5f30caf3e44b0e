#include "engine/entry_content.h"

#include "frame/heap.h"
#include "package/stream_decoder.h"

namespace {

// Raw bytes a write, and the inflate buffer's size.
constexpr uint32_t kContentSlice = 1u << 20;

// A write that succeeds short is a full disk: the last error then still
// holds whatever an earlier call left there.
DWORD write_bytes(HANDLE file, const uint8_t* bytes, uint32_t size) {
    DWORD count = 0;
    if (!WriteFile(file, bytes, size, &count, nullptr)) {
        DWORD error = GetLastError();
        return error == ERROR_SUCCESS ? ERROR_DISK_FULL : error;
    }
    return count == size ? ERROR_SUCCESS : ERROR_DISK_FULL;
}

DWORD write_raw(HANDLE file, const EntryArea& area, const ArchiveEntry& entry) {
    uint32_t position = entry.stored_position;
    for (uint32_t left = entry.record.size; left > 0;) {
        uint32_t slice = left < kContentSlice ? left : kContentSlice;
        const uint8_t* bytes = area_bytes(area, position, slice);
        DWORD error = bytes ? write_bytes(file, bytes, slice) : ERROR_NOT_ENOUGH_MEMORY;
        if (error != ERROR_SUCCESS) return error;
        position += slice;
        left -= slice;
    }
    return ERROR_SUCCESS;
}

// One compressed entry between the package and its file; the first failure
// of either side is kept.
struct Inflation {
    const EntryArea* area;
    const ArchiveEntry* entry;
    HANDLE file;
    DWORD error;
};

const uint8_t* stored_slice(void* context, uint32_t offset, uint32_t length) {
    Inflation& job = *static_cast<Inflation*>(context);
    const uint8_t* bytes = area_bytes(*job.area, job.entry->stored_position + offset, length);
    if (!bytes) job.error = ERROR_NOT_ENOUGH_MEMORY;
    return bytes;
}

bool write_inflated_bytes(void* context, const uint8_t* bytes, uint32_t count) {
    Inflation& job = *static_cast<Inflation*>(context);
    job.error = write_bytes(job.file, bytes, count);
    return job.error == ERROR_SUCCESS;
}

// A damaged stream is not reported: its file ends where the stream breaks off.
DWORD write_inflated(HANDLE file, const EntryArea& area, const ArchiveEntry& entry, ProgressBar* bar,
                     uint32_t progress_denominator) {
    Inflation job = {&area, &entry, file, ERROR_SUCCESS};
    InflateOutput output = {static_cast<uint8_t*>(heap_alloc(kContentSlice)), kContentSlice, write_inflated_bytes,
                            &job};
    InflateInput input = {stored_slice, &job, entry.record.stored_size};
    int inflated = output.buffer ? decode_stream_to(input, output, entry.record.size, bar, progress_denominator) : -1;
    heap_free(output.buffer);
    return inflated < 0 ? ERROR_NOT_ENOUGH_MEMORY : job.error;
}

}  // namespace

DWORD write_entry_content(HANDLE file, const EntryArea& area, const ArchiveEntry& entry, ProgressBar* bar,
                          uint32_t progress_denominator) {
    return entry.is_compressed() ? write_inflated(file, area, entry, bar, progress_denominator)
                                 : write_raw(file, area, entry);
}
