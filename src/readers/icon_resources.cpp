#include "readers/icon_resources.h"

#include "format/byte_cursor.h"

namespace {

using format::ByteCursor;

// Icon files and icon groups: a 6-byte header with the image count, then one
// entry per image, 16 bytes in a file (with the image's offset), 14 in a
// group (with the image's resource id).
constexpr uint32_t kIconCountField = 4;
constexpr uint32_t kIconHeaderSize = 6;
constexpr uint32_t kFileEntrySize = 16;
constexpr uint32_t kGroupEntrySize = 14;
constexpr uint32_t kEntryByteCountField = 8;
// The location follows the byte count: an image offset (u32) in a file, a
// resource id (u16) in a group.

struct IconImage {
    uint8_t width;
    uint8_t height;
    uint32_t byte_count;
    uint32_t location;
};

// Entry i of an icon file or group lying at the span (inside the file); no
// read leaves the span.
bool icon_entry(const uint8_t* file, const FileSpan& span, uint32_t entry_size, uint32_t i, IconImage* image) {
    size_t end = size_t(span.offset) + span.size;
    ByteCursor cursor = cursor_at(file, end, offset_sum(span.offset, kIconCountField));
    if (i >= cursor.read_u16() || cursor.failed) return false;
    uint32_t entry = offset_sum(offset_sum(span.offset, kIconHeaderSize), i * entry_size);
    cursor = cursor_at(file, end, entry);
    image->width = cursor.read_u8();
    image->height = cursor.read_u8();
    cursor = cursor_at(file, end, offset_sum(entry, kEntryByteCountField));
    image->byte_count = cursor.read_u32();
    image->location = entry_size == kFileEntrySize ? cursor.read_u32() : cursor.read_u16();
    return !cursor.failed;
}

// The program icon's image that has the uninstaller image's measures.
bool find_partner(const PeImage& pe, const FileSpan& group, const IconImage& wanted, FileSpan* partner) {
    IconImage image;
    for (uint32_t i = 0; icon_entry(pe.file, group, kGroupEntrySize, i, &image); ++i) {
        bool same = image.width == wanted.width && image.height == wanted.height &&
                    image.byte_count == wanted.byte_count;
        if (!same) continue;
        return find_pe_resource(pe, kIconResourceType, uint16_t(image.location), partner) &&
               partner->size == wanted.byte_count;
    }
    return false;
}

}  // namespace

bool icon_group_image(const uint8_t* file, const FileSpan& group, uint32_t i, IconGroupImage* image) {
    IconImage entry;
    if (!icon_entry(file, group, kGroupEntrySize, i, &entry)) return false;
    *image = IconGroupImage{entry.width, entry.height, entry.byte_count, uint16_t(entry.location)};
    return true;
}

int plan_icon_copies(const uint8_t* file, size_t size, IconCopy* copies, int capacity) {
    PeImage pe;
    FileSpan group, icon_file, partner;
    if (!file || !open_pe_image(file, size, &pe) ||
        !find_pe_resource(pe, kIconGroupResourceType, kProgramIconGroup, &group) ||
        !find_pe_resource(pe, kRawDataResourceType, kUninstallerIconResource, &icon_file)) {
        return 0;
    }
    int count = 0;
    IconImage image;
    for (uint32_t i = 0; count < capacity && icon_entry(file, icon_file, kFileEntrySize, i, &image); ++i) {
        if (offset_sum(image.location, image.byte_count) > icon_file.size) continue;
        if (!find_partner(pe, group, image, &partner)) continue;
        copies[count++] = IconCopy{partner.offset, icon_file.offset + image.location, image.byte_count};
    }
    return count;
}
