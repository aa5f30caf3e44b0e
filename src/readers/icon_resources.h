// Where the icon images lie in the program's own file, found by walking the
// resource directory of its PE image: the program icon's images and the
// uninstaller icon (an icon file kept as raw data). The linker and resource
// compiler decide the layout, so nothing here assumes fixed places. Plain
// code over a byte range, without system calls or allocation, so that the
// host's fuzz target compiles the very same code; every read is
// bounds-checked against the range.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr uint16_t kProgramIconGroup = 100;
constexpr uint16_t kUninstallerIconResource = 101;
// Enough for the two images of each icon, with room for a larger icon.
constexpr int kMaxIconCopies = 8;

// A place in the file: its offset and byte count.
struct FileSpan {
    uint32_t offset;
    uint32_t size;
};

// Copy size bytes from file offset source to file offset target.
struct IconCopy {
    uint32_t target;
    uint32_t source;
    uint32_t size;
};

// The data of the resource with the numeric type and id (its first
// language), as a place inside the first size bytes of the file. False when
// the file is no PE image, has no such resource, or the data lies outside.
bool find_resource_data(const uint8_t* file, size_t size, uint16_t type, uint16_t id, FileSpan* data);

// The copies that put each image of the uninstaller icon over the program
// icon's image of the same width, height and byte count; an image without
// such a partner is left out, so the program icon stays whole and the file
// stays a working program. The number of copies written (at most capacity).
int plan_icon_copies(const uint8_t* file, size_t size, IconCopy* copies, int capacity);
