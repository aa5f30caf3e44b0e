// The package: the stub, the archive header, the entry area and the script
// block, with the header fields and the checksum filled in. Written to a
// temporary file beside the output and renamed over it only when whole.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "byte_buffer.h"
#include "entry_area.h"
#include "package_sink.h"
#include "project.h"

namespace build {

struct BuildSummary {
    std::vector<std::string> warnings;  // formatted, one a line
    size_t package_size = 0;
    uint32_t file_count = 0;
    uint32_t required_space = 0;
};

// Appends the entry area at the sink's end; the archive starts at the given
// offset of the sink.
using AreaWriter = std::function<EntryArea(PackageSink& out, uint64_t archive_start)>;

// The package around an entry area and a script, written to `out`.
EntryArea assemble_package(const Bytes& stub, const AreaWriter& write_area, const Bytes& script, int script_level,
                           PackageSink& out);

// Stub checks that the format imposes: a DOS header to write into, and an
// end before the 16-bit archive offset runs out.
void check_stub(const Bytes& stub, const std::filesystem::path& path);

// `threads` 0: one a core.
BuildSummary build_package(const Project& project, const std::filesystem::path& stub_path,
                           const std::filesystem::path& output, const ProgressReport& progress,
                           unsigned threads = 0);

Bytes read_binary_file(const std::filesystem::path& path);

}  // namespace build
