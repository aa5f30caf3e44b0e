#include "pe_version.h"

#include "format/byte_cursor.h"

namespace build {

namespace {

// Offsets and markers of the PE/COFF image format.
constexpr uint32_t kPeOffsetField = 0x3c;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kCoffHeaderSize = 20;
constexpr uint16_t kOptionalMagic32 = 0x10b;
constexpr uint16_t kOptionalMagic64 = 0x20b;
constexpr uint32_t kDataDirectoriesOffset32 = 96;
constexpr uint32_t kDataDirectoriesOffset64 = 112;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kFixedInfoSignature = 0xfeef04bd;
constexpr uint32_t kMaxResourceDepth = 3;

struct Image {
    const uint8_t* data;
    size_t size;
    uint32_t sections;      // file offset of the section table
    uint16_t section_count;
};

bool read_u32_at(const Image& image, size_t offset, uint32_t& value) {
    if (offset > image.size || image.size - offset < 4) return false;
    value = format::read_u32le(image.data + offset);
    return true;
}

// File offset of a relative virtual address, through the section table.
std::optional<size_t> file_offset(const Image& image, uint32_t rva) {
    for (uint16_t i = 0; i < image.section_count; ++i) {
        const size_t header = image.sections + size_t(i) * kSectionHeaderSize;
        uint32_t virtual_size, address, raw_size, raw_offset;
        if (!read_u32_at(image, header + 8, virtual_size) || !read_u32_at(image, header + 12, address) ||
            !read_u32_at(image, header + 16, raw_size) || !read_u32_at(image, header + 20, raw_offset)) {
            return std::nullopt;
        }
        const uint32_t span = std::max(virtual_size, raw_size);
        if (rva >= address && rva - address < span) return size_t(raw_offset) + (rva - address);
    }
    return std::nullopt;
}

// The first entry of a resource directory (the entry of the type when given).
std::optional<uint32_t> directory_entry(const Image& image, size_t directory, std::optional<uint32_t> type) {
    if (directory > image.size || image.size - directory < 16) return std::nullopt;
    const uint32_t count = uint32_t(format::read_u16le(image.data + directory + 12)) +
                           format::read_u16le(image.data + directory + 14);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id, target;
        if (!read_u32_at(image, directory + 16 + size_t(i) * 8, id) ||
            !read_u32_at(image, directory + 20 + size_t(i) * 8, target)) {
            return std::nullopt;
        }
        if (!type || id == *type) return target;
    }
    return std::nullopt;
}

std::optional<FileVersion> version_from_resources(const Image& image, size_t root) {
    std::optional<uint32_t> entry = directory_entry(image, root, kResourceTypeVersion);
    for (uint32_t depth = 1; entry && (*entry & kSubdirectoryFlag) && depth < kMaxResourceDepth + 1; ++depth) {
        entry = directory_entry(image, root + (*entry & ~kSubdirectoryFlag), std::nullopt);
    }
    if (!entry || (*entry & kSubdirectoryFlag)) return std::nullopt;
    uint32_t data_rva, data_size;
    if (!read_u32_at(image, root + *entry, data_rva) || !read_u32_at(image, root + *entry + 4, data_size)) {
        return std::nullopt;
    }
    std::optional<size_t> data = file_offset(image, data_rva);
    if (!data || *data > image.size) return std::nullopt;
    const size_t limit = std::min<size_t>(image.size - *data, data_size);
    // VS_VERSIONINFO: the fixed info follows the key "VS_VERSION_INFO" on a
    // 4-byte boundary; find its signature rather than parse the key.
    for (size_t at = 0; at + 16 <= limit; at += 4) {
        if (format::read_u32le(image.data + *data + at) == kFixedInfoSignature) {
            return FileVersion{format::read_u32le(image.data + *data + at + 8),
                               format::read_u32le(image.data + *data + at + 12)};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<FileVersion> read_file_version(const uint8_t* data, size_t size) {
    Image image{data, size, 0, 0};
    uint32_t pe, signature;
    if (size < 2 || data[0] != 'M' || data[1] != 'Z') return std::nullopt;
    if (!read_u32_at(image, kPeOffsetField, pe) || !read_u32_at(image, pe, signature) || signature != kPeSignature) {
        return std::nullopt;
    }
    const size_t coff = size_t(pe) + 4;
    if (coff + kCoffHeaderSize + 2 > size) return std::nullopt;
    image.section_count = format::read_u16le(data + coff + 2);
    const uint16_t optional_size = format::read_u16le(data + coff + 16);
    const size_t optional = coff + kCoffHeaderSize;
    const uint16_t magic = format::read_u16le(data + optional);
    const uint32_t directories = magic == kOptionalMagic32 ? kDataDirectoriesOffset32
                                 : magic == kOptionalMagic64 ? kDataDirectoriesOffset64 : 0;
    if (!directories) return std::nullopt;
    image.sections = uint32_t(optional + optional_size);
    uint32_t resource_rva;
    if (!read_u32_at(image, optional + directories + kResourceDirectoryIndex * 8, resource_rva) || !resource_rva) {
        return std::nullopt;
    }
    std::optional<size_t> root = file_offset(image, resource_rva);
    return root ? version_from_resources(image, *root) : std::nullopt;
}

}  // namespace build
