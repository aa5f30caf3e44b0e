// A file's last write time as FILETIME (100-nanosecond intervals since
// 1601-01-01 UTC), at the file system's full precision on every host.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace build {

std::optional<uint64_t> last_write_file_time(const std::filesystem::path& path);

}  // namespace build
