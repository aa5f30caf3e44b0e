/*
 * Expresses file times as FILETIME counts: one function shifts and scales whole Unix seconds, the
 * other asks the host and gives no value when the query fails.
 */
#include "file_time.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>

namespace build {

namespace {

constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr int64_t kIntervalsPerSecond = 10000000;
constexpr int64_t kNanosecondsPerInterval = 100;

}  // namespace

uint64_t file_time_of_unix_seconds(uint64_t seconds) {
    // Second 1 becomes (1 + 11644473600) * 10000000 = 116444736010000000.
    return (seconds + kSecondsFrom1601To1970) * kIntervalsPerSecond;
}

#ifdef _WIN32

// The C run-time's stat keeps whole seconds; the system keeps FILETIMEs.
std::optional<uint64_t> last_write_file_time(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // The high half is widened first, since a 32-bit value cannot be shifted by 32.
    return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

#else

std::optional<uint64_t> last_write_file_time(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    // The file clock's epoch is unspecified, so to_sys moves the time to 1970 first.
    const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    const int64_t intervals = since_1970.count() / kNanosecondsPerInterval + kSecondsFrom1601To1970 * kIntervalsPerSecond;
    return intervals < 0 ? 0 : uint64_t(intervals);
}

#endif

}  // namespace build
