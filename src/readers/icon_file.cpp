/*
 * Checks an icon file's header and finds single images in its directory, handing out offsets and
 * pointers into the caller's bytes without copying the image data.
 */
#include "readers/icon_file.h"

namespace {

constexpr uint16_t kIconFileType = 1;
constexpr uint32_t kImageEntrySize = 16;
constexpr uint32_t kByteCountField = 8;

}  // namespace

int icon_file_image_count(const uint8_t* file, size_t size) {
    format::ByteCursor cursor = cursor_at(file, size, 0);
    const uint16_t reserved = cursor.read_u16();
    const uint16_t type = cursor.read_u16();
    const uint16_t count = cursor.read_u16();
    if (cursor.failed || reserved != 0 || type != kIconFileType || count == 0) return -1;
    return count;
}

bool icon_file_image(const uint8_t* file, size_t size, int i, IconFileImage* image) {
    // A bad header counts as -1, so this refuses every index for it too.
    if (i < 0 || i >= icon_file_image_count(file, size)) return false;
    // The count is 16 bits wide, so this cannot overflow; entry 2 starts 32 bytes after the
    // header.
    const uint32_t entry = kIconFileHeaderSize + uint32_t(i) * kImageEntrySize;
    format::ByteCursor cursor = cursor_at(file, size, offset_sum(entry, kByteCountField));
    image->data.size = cursor.read_u32();
    image->data.offset = cursor.read_u32();
    image->measures = file + entry;
    // On false the image may already be partly filled in.
    return !cursor.failed && image->data.size > 0 && offset_sum(image->data.offset, image->data.size) <= size;
}
