// A read-only window onto the package file, moved as the install worker
// goes through it. A 32-bit process has too little address space to map a
// package of a gigabyte or more whole, and never needs more of it at once
// than an entry's head or a slice of its stored data.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "readers/archive_walk.h"

struct PackageWindow {
    HANDLE mapping;
    uint32_t file_size;  // positions are 32-bit: a larger file counts as 4 GiB - 1
    uint32_t window_size;
    const uint8_t* view;  // mapped from view_start, view_size bytes
    uint32_t view_start;
    uint32_t view_size;
};

// Views of this size (less near the file's end), starting at a multiple of
// the system's allocation granularity. The pages read through a view stay
// in the working set until it moves on, so its size is what the package
// adds to the program's memory, whatever the package's own size.
constexpr uint32_t kPackageWindowSize = 1u << 20;
constexpr uint32_t kViewGranularity = 64u << 10;

// False when the file is empty or cannot be mapped.
bool open_package_window(HANDLE file, PackageWindow& window, uint32_t window_size = kPackageWindowSize);
// `length` bytes from the position, from the view that holds them, or else
// from a new one of the window's size (larger when the length asks for more)
// that starts at the granule of the position; none when they pass the file's
// end or the view cannot be had. They stay valid until the next call.
const uint8_t* package_window_bytes(PackageWindow& window, uint32_t position, uint32_t length);
// The same, as the archive walk fetches them: through the area's window.
const uint8_t* fetch_package_bytes(const EntryArea& area, uint32_t position, uint32_t length);
void close_package_window(PackageWindow& window);
