// Where the icon images lie in the program's own file, found by walking the
// resource tree of its PE image: the program icon's images and the
// uninstaller icon (an icon file kept as raw data). The linker and resource
// compiler decide the layout, so nothing here assumes fixed places. Plain,
// bounds-checked code, as the walk it stands on.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "readers/pe_image.h"

constexpr uint16_t kProgramIconGroup = 100;
constexpr uint16_t kUninstallerIconResource = 101;
// Enough for the two images of each icon, with room for a larger icon.
constexpr int kMaxIconCopies = 8;

// Image i of an icon group lying at the span: its measures and resource id.
struct IconGroupImage {
    uint8_t width;  // 0 for 256
    uint8_t height;
    uint32_t byte_count;
    uint16_t id;
};
bool icon_group_image(const uint8_t* file, const FileSpan& group, uint32_t i, IconGroupImage* image);

// Copy size bytes from file offset source to file offset target.
struct IconCopy {
    uint32_t target;
    uint32_t source;
    uint32_t size;
};

// The copies that put each image of the uninstaller icon over the program
// icon's image of the same width, height and byte count; an image without
// such a partner is left out, so the program icon stays whole and the file
// stays a working program. The number of copies written (at most capacity).
int plan_icon_copies(const uint8_t* file, size_t size, IconCopy* copies, int capacity);
