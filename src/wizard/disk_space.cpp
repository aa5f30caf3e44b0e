/*
 * Asks the system for a drive's free bytes and turns byte counts into short texts, rounding down
 * to whole units.
 */
#include "wizard/disk_space.h"

namespace {

constexpr DWORD kMegabyteThresholdInKb = 1000000;
constexpr int kKilobyteShift = 10;
constexpr int kMegabyteShift = 20;
constexpr char kKilobyteFormat[] = "%u Kb";

using FreeSpaceExFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

}  // namespace

ULONGLONG free_bytes_on_drive(char letter) {
    char root[] = {letter, ':', 0};
    // Early systems lack the 64-bit query; their clusters still give the
    // free bytes, though not the user's quota.
    auto free_space_ex = reinterpret_cast<FreeSpaceExFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "GetDiskFreeSpaceExA")));
    if (free_space_ex) {
        ULARGE_INTEGER available, total, free;
        // The first result respects the user's disk quota; the other two are required by the
        // call's form but not used.
        return free_space_ex(root, &available, &total, &free) ? available.QuadPart : 0;
    }
    DWORD sectors_per_cluster, bytes_per_sector, free_clusters, clusters;
    if (!GetDiskFreeSpaceA(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters))
        return 0;
    // The cluster size fits in 32 bits, but its product with the cluster count may not, so that
    // step is widened to 64 bits.
    return UInt32x32To64(sectors_per_cluster * bytes_per_sector, free_clusters);
}

void format_free_space(ULONGLONG bytes, char* text) {
    DWORD value = DWORD(bytes >> kKilobyteShift);
    const char* format = kKilobyteFormat;
    if (value >= kMegabyteThresholdInKb) {
        // Shifted from the bytes again: 1,024,000,000 bytes are 1,000,000 KB, which reaches the
        // threshold and shows as 976 Mb.
        value = DWORD(bytes >> kMegabyteShift);
        format = "%u Mb";
    }
    wsprintfA(text, format, value);
}

void format_kilobytes(DWORD bytes, char* text) { wsprintfA(text, kKilobyteFormat, bytes >> kKilobyteShift); }
