#include "readers/icon_resources.h"

#include "format/byte_cursor.h"

namespace {

using format::ByteCursor;

// The PE image's own layout, as the loader reads it.
constexpr uint32_t kPeHeaderOffsetField = 0x3c;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kSectionCountField = 2;     // in the file header, after the signature
constexpr uint32_t kOptionalHeaderSizeField = 16;
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint32_t kDirectoryCountField = 92;  // in the optional header
constexpr uint32_t kDataDirectories = 96;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kDataDirectorySize = 8;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSectionAddressField = 12;  // virtual address, raw size, raw offset follow

// The resource tree: type, id and language levels of directories, then data entries.
constexpr uint32_t kNamedEntryCountField = 12;  // then the numbered entries' count, then the entries
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kNamedEntryFlag = 0x80000000u;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;

constexpr uint16_t kIconType = 3;
constexpr uint16_t kRawDataType = 10;
constexpr uint16_t kIconGroupType = 14;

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

// File offsets add up without wrapping: a sum past the largest offset stays
// there, beyond every file, so the cursor at it fails.
constexpr uint32_t kBeyondEveryFile = 0xffffffffu;

uint32_t offset_sum(uint32_t a, uint32_t b) {
    uint32_t sum = a + b;
    return sum < a ? kBeyondEveryFile : sum;
}

// A cursor at the offset; one past the end has failed already.
ByteCursor cursor_at(const uint8_t* file, size_t size, uint32_t offset) {
    if (offset > size) return ByteCursor{file, size, size, true};
    return ByteCursor{file, size, size_t(offset), false};
}

struct Section {
    uint32_t address;
    uint32_t raw_size;
    uint32_t raw_offset;
};

struct PeImage {
    const uint8_t* file;
    size_t size;
    uint32_t sections;  // file offset of the section table
    uint16_t section_count;
    uint32_t resources;  // file offset of the resource tree's root
};

bool section_at(const PeImage& pe, uint16_t index, Section* section) {
    uint32_t header = offset_sum(pe.sections, index * kSectionHeaderSize);
    ByteCursor cursor = cursor_at(pe.file, pe.size, offset_sum(header, kSectionAddressField));
    section->address = cursor.read_u32();
    section->raw_size = cursor.read_u32();
    section->raw_offset = cursor.read_u32();
    return !cursor.failed;
}

// The file offset of an address with length bytes after it in one section.
bool address_to_offset(const PeImage& pe, uint32_t address, uint32_t length, uint32_t* offset) {
    Section section;
    for (uint16_t i = 0; i < pe.section_count && section_at(pe, i, &section); ++i) {
        if (address < section.address) continue;
        uint32_t into = address - section.address;
        if (length > section.raw_size || into > section.raw_size - length) continue;
        *offset = offset_sum(section.raw_offset, into);
        return offset_sum(*offset, length) <= pe.size;
    }
    return false;
}

bool open_pe_image(const uint8_t* file, size_t size, PeImage* pe) {
    ByteCursor cursor = cursor_at(file, size, kPeHeaderOffsetField);
    uint32_t header = cursor.read_u32();
    cursor = cursor_at(file, size, header);
    if (cursor.read_u32() != kPeSignature) return false;
    uint32_t file_header = offset_sum(header, sizeof(kPeSignature));
    cursor = cursor_at(file, size, offset_sum(file_header, kSectionCountField));
    *pe = PeImage{file, size, 0, cursor.read_u16(), 0};
    cursor = cursor_at(file, size, offset_sum(file_header, kOptionalHeaderSizeField));
    uint16_t optional_size = cursor.read_u16();
    uint32_t optional = offset_sum(file_header, kFileHeaderSize);
    pe->sections = offset_sum(optional, optional_size);
    cursor = cursor_at(file, size, optional);
    if (cursor.failed || cursor.read_u16() != kPe32Magic) return false;
    cursor = cursor_at(file, size, offset_sum(optional, kDirectoryCountField));
    if (cursor.read_u32() <= kResourceDirectory || cursor.failed) return false;
    uint32_t directory = kDataDirectories + kResourceDirectory * kDataDirectorySize;
    if (directory + kDataDirectorySize > optional_size) return false;
    cursor = cursor_at(file, size, offset_sum(optional, directory));
    uint32_t address = cursor.read_u32();
    return !cursor.failed && address_to_offset(*pe, address, kDirectoryHeaderSize, &pe->resources);
}

// The entry with the numeric id in the directory at the tree offset (any
// id: the first entry); its target, a subdirectory or a data entry as wanted.
bool find_tree_entry(const PeImage& pe, uint32_t directory, int id, bool subdirectory, uint32_t* target) {
    ByteCursor cursor =
        cursor_at(pe.file, pe.size, offset_sum(offset_sum(pe.resources, directory), kNamedEntryCountField));
    uint32_t named = cursor.read_u16();
    uint32_t count = named + cursor.read_u16();
    for (uint32_t i = 0; i < count && !cursor.failed; ++i) {
        uint32_t name = cursor.read_u32();
        uint32_t offset = cursor.read_u32();
        bool numbered = !(name & kNamedEntryFlag);
        if (cursor.failed || (id >= 0 && (!numbered || name != uint32_t(id)))) continue;
        if (bool(offset & kSubdirectoryFlag) != subdirectory) return false;
        *target = offset & ~kSubdirectoryFlag;
        return true;
    }
    return false;
}

constexpr int kAnyLanguage = -1;

bool find_resource(const PeImage& pe, uint16_t type, uint16_t id, FileSpan* data) {
    uint32_t ids = 0, languages = 0, entry = 0;
    if (!find_tree_entry(pe, 0, type, true, &ids) ||
        !find_tree_entry(pe, ids, id, true, &languages) ||
        !find_tree_entry(pe, languages, kAnyLanguage, false, &entry)) {
        return false;
    }
    ByteCursor cursor = cursor_at(pe.file, pe.size, offset_sum(pe.resources, entry));
    uint32_t address = cursor.read_u32();
    data->size = cursor.read_u32();
    uint32_t offset = 0;
    if (cursor.failed || !address_to_offset(pe, address, data->size, &offset)) return false;
    data->offset = offset;
    return true;
}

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
        return find_resource(pe, kIconType, uint16_t(image.location), partner) &&
               partner->size == wanted.byte_count;
    }
    return false;
}

}  // namespace

bool find_resource_data(const uint8_t* file, size_t size, uint16_t type, uint16_t id, FileSpan* data) {
    PeImage pe;
    return file && open_pe_image(file, size, &pe) && find_resource(pe, type, id, data);
}

int plan_icon_copies(const uint8_t* file, size_t size, IconCopy* copies, int capacity) {
    PeImage pe;
    FileSpan group, icon_file, partner;
    if (!file || !open_pe_image(file, size, &pe) ||
        !find_resource(pe, kIconGroupType, kProgramIconGroup, &group) ||
        !find_resource(pe, kRawDataType, kUninstallerIconResource, &icon_file)) {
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
