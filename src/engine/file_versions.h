// The version that a program file declares in its version resource.
#pragma once
#include <stdint.h>

struct FileVersion {
    bool found;
    uint32_t high;  // major << 16 | minor
    uint32_t low;   // build << 16 | revision
};

// The fixed file information's version; not found (0.0) for a file without
// version information, and when the version library cannot be loaded.
FileVersion query_file_version(const char* path);

// -1, 0 or 1 as the first version is smaller, equal or greater: the high
// halves first, then the low halves, both unsigned.
int compare_versions(uint32_t high_a, uint32_t low_a, uint32_t high_b, uint32_t low_b);
