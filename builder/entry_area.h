// The archive's entry area: every file group of the project, with its files
// read and compressed in parallel on all cores and written in walk order, so
// that the same inputs give the same bytes whatever the timing.
#pragma once
#include <cstdint>
#include <functional>

#include "byte_buffer.h"
#include "project.h"

namespace build {

struct EntryArea {
    Bytes bytes;
    uint32_t required_space = 0;  // the sum of the installed sizes
    uint32_t file_count = 0;
};

// Called now and then on the calling thread while files are compressed.
using ProgressReport = std::function<void(uint64_t bytes_done, uint64_t bytes_total)>;

// `first_entry_offset` is where the area begins, from the archive start
// (group end offsets count from there).
EntryArea write_entry_area(const Project& project, uint32_t first_entry_offset, const ProgressReport& progress);

}  // namespace build
