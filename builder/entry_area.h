// The archive's entry area: every file group of the project, written in walk
// order while the files are read and compressed in pieces on several
// threads, so that the same inputs give the same bytes whatever the timing
// and only a bounded number of pieces is held at once.
#pragma once
#include <cstdint>
#include <functional>

#include "package_sink.h"
#include "project.h"

namespace build {

struct EntryArea {
    uint32_t required_space = 0;  // the sum of the installed sizes
    uint32_t file_count = 0;
};

// Called now and then on the calling thread while files are compressed.
using ProgressReport = std::function<void(uint64_t bytes_done, uint64_t bytes_total)>;

// Appends the area to `out`; group end offsets count from `archive_start`.
EntryArea write_entry_area(const Project& project, PackageSink& out, uint64_t archive_start,
                           const ProgressReport& progress, unsigned threads);

}  // namespace build
