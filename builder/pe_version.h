// The file version of a Windows program or library: the fixed file info of
// its version resource. Every read is bounds-checked against the file's
// bytes; a file that is no PE image, or has no version, gives none.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "byte_buffer.h"

namespace build {

struct FileVersion {
    uint32_t high = 0;  // major << 16 | minor
    uint32_t low = 0;   // build << 16 | revision
};

std::optional<FileVersion> read_file_version(const uint8_t* data, size_t size);

// "major.minor.build.revision"
std::string version_text(const FileVersion& version);

}  // namespace build
