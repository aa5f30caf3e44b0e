// A file's last write time as FILETIME (100-nanosecond intervals since
// 1601-01-01 UTC), at the file system's full precision on every host.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

namespace build {

std::optional<uint64_t> last_write_file_time(const std::filesystem::path& path);

// Seconds since 1970 (as SOURCE_DATE_EPOCH gives them) as a FILETIME.
uint64_t file_time_of_unix_seconds(uint64_t seconds);

}  // namespace build
