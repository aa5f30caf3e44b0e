// The package: the stub, the archive header, the entry area and the script
// block, with the header fields and the checksum filled in. Written to a
// temporary file beside the output and renamed over it only when whole.
#pragma once
#include <filesystem>

#include "byte_buffer.h"
#include "entry_area.h"
#include "project.h"

namespace build {

struct BuildSummary {
    size_t package_size = 0;
    uint32_t file_count = 0;
    uint32_t required_space = 0;
};

// The package bytes around an entry area and a script.
Bytes assemble_package(const Bytes& stub, const EntryArea& area, const Bytes& script, int script_level);

// Stub checks that the format imposes: a DOS header to write into, and an
// end before the 16-bit archive offset runs out.
void check_stub(const Bytes& stub, const std::filesystem::path& path);

BuildSummary build_package(const Project& project, const std::filesystem::path& stub_path,
                           const std::filesystem::path& output, const ProgressReport& progress);

Bytes read_binary_file(const std::filesystem::path& path);
// Writes through a temporary file and a rename: no half-written output.
void write_file_atomically(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace build
