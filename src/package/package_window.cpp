/*
 * Reads a package file through one mapped view that moves on demand. A request inside the current
 * view is answered from it; any other unmaps it first, so an earlier pointer holds only until the
 * next request.
 */
#include "package/package_window.h"

bool open_package_window(HANDLE file, PackageWindow& window, uint32_t window_size) {
    window = PackageWindow{};
    // A size that cannot be had reads as the largest; the mapping fails then.
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    window.file_size = high ? UINT32_MAX : size;
    window.window_size = window_size;
    window.mapping = size ? CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    return window.mapping != nullptr;
}

const uint8_t* package_window_bytes(PackageWindow& window, uint32_t position, uint32_t length) {
    // Comparing the length with what remains after the position keeps the sum below from wrapping.
    if (position > window.file_size || length > window.file_size - position) return nullptr;
    uint32_t end = position + length;
    if (window.view && position >= window.view_start && end - window.view_start <= window.view_size) {
        return window.view + (position - window.view_start);
    }
    if (window.view) UnmapViewOfFile(window.view);
    // A view must start at a multiple of the granularity: with 65536, position 70000 lies 4464
    // bytes into its view.
    window.view_start = position - position % kViewGranularity;
    uint32_t room = window.file_size - window.view_start;
    uint32_t wanted = end - window.view_start;
    if (wanted < window.window_size) wanted = window.window_size;
    // A read-only mapping ends with the file, so the view is cut there.
    window.view_size = room < wanted ? room : wanted;
    window.view = static_cast<const uint8_t*>(
        MapViewOfFile(window.mapping, FILE_MAP_READ, 0, window.view_start, window.view_size));
    return window.view ? window.view + (position - window.view_start) : nullptr;
}

const uint8_t* fetch_package_bytes(const EntryArea& area, uint32_t position, uint32_t length) {
    return package_window_bytes(*static_cast<PackageWindow*>(area.window), position, length);
}

void close_package_window(PackageWindow& window) {
    if (window.view) UnmapViewOfFile(window.view);
    if (window.mapping) CloseHandle(window.mapping);
    window = PackageWindow{};
}
