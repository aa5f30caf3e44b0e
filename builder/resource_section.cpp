/*
 * Reads the resources of a PE image, and builds a copy of an image that carries a given set of
 * them instead. The replacement takes the old resource section's bytes out of the file, lays the
 * new tree out as one block and appends it as a new section behind all others, both in the file
 * and in the address space. The old header stays under another name without file data, so the
 * other sections keep their addresses. An image that cannot be handled gives an empty optional,
 * and the input is left unchanged.
 */
#include "resource_section.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "readers/pe_image.h"

namespace build {

namespace {

constexpr uint32_t kDirectoryHeaderSize = 16;  // then the entries' counts and the entries
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kDataAlignment = 8;
// In a section header: the name, then virtual size, address, raw size and
// raw offset, and at the end the characteristics.
constexpr uint32_t kSectionNameSize = 8;
constexpr uint32_t kVirtualSizeField = 8;
constexpr uint32_t kAddressField = 12;
constexpr uint32_t kRawSizeField = 16;
constexpr uint32_t kRawOffsetField = 20;
constexpr uint32_t kCharacteristicsField = 36;
constexpr char kSectionName[kSectionNameSize] = {'.', 'r', 's', 'r', 'c'};
constexpr char kRetiredSectionName[kSectionNameSize] = {'.', 'o', 'r', 's', 'r', 'c'};

using Tree = std::map<uint32_t, std::map<uint32_t, std::map<uint32_t, const Bytes*>>>;

// Rounds up to a multiple of the alignment, which must not be zero: with 512, a value of 513 gives
// 1024 and 512 stays 512. The sum is formed in 64 bits, so it cannot wrap before the division.
uint32_t aligned(uint64_t value, uint32_t alignment) {
    return uint32_t((value + alignment - 1) / alignment * alignment);
}

// Copies the bytes of each resource, so the collected list does not depend on the image
// afterwards.
bool collect(void* context, const PeResource& resource) {
    auto& out = *static_cast<std::pair<const Bytes*, std::vector<Resource>>*>(context);
    const uint8_t* data = out.first->data() + resource.data.offset;
    out.second.push_back({resource.type, resource.id, resource.language, Bytes(data, data + resource.data.size)});
    return true;
}

uint32_t read_u32(const Bytes& bytes, uint32_t offset) { return format::read_u32le(bytes.data() + offset); }
void write_u32(Bytes& bytes, uint32_t offset, uint32_t value) { format::write_u32le(bytes.data() + offset, value); }

void append_directory(Bytes& out, size_t count) {
    out.resize(out.size() + kDirectoryHeaderSize + count * kDirectoryEntrySize);
    // The count goes into the last two bytes of the header, the number of entries with numeric
    // ids; the count of named entries before it stays zero. For three entries the block is 40
    // bytes and the count lands at 40 - 24 - 2 = 14.
    format::write_u16le(out.data() + out.size() - count * kDirectoryEntrySize - 2, uint16_t(count));
}

// The tree in the usual order: directories, data entries, data; every
// address counted from the section's address.
Bytes serialize_tree(const Tree& tree, uint32_t section_address) {
    Bytes out;
    // Fields are remembered as offsets, not pointers, because the buffer moves as it grows. With
    // one type, id and language, the directories start at 0, 24 and 48, the data entry at 72 and
    // the data at 88; field 20 then gets 24 with the flag, field 44 gets 48 with the flag, and
    // field 68 gets 72.
    std::vector<std::pair<uint32_t, uint32_t>> links;  // entry field, target offset | flag
    std::vector<std::pair<uint32_t, const Bytes*>> leaves;  // entry field, data
    append_directory(out, tree.size());
    uint32_t type_entry = kDirectoryHeaderSize;
    for (const auto& [type, ids] : tree) {
        write_u32(out, type_entry, type);
        links.emplace_back(type_entry + 4, uint32_t(out.size()) | kSubdirectoryFlag);
        const uint32_t ids_at = uint32_t(out.size());
        append_directory(out, ids.size());
        uint32_t id_entry = ids_at + kDirectoryHeaderSize;
        for (const auto& [id, languages] : ids) {
            write_u32(out, id_entry, id);
            links.emplace_back(id_entry + 4, uint32_t(out.size()) | kSubdirectoryFlag);
            const uint32_t languages_at = uint32_t(out.size());
            append_directory(out, languages.size());
            uint32_t language_entry = languages_at + kDirectoryHeaderSize;
            for (const auto& [language, data] : languages) {
                write_u32(out, language_entry, language);
                leaves.emplace_back(language_entry + 4, data);
                language_entry += kDirectoryEntrySize;
            }
            id_entry += kDirectoryEntrySize;
        }
        type_entry += kDirectoryEntrySize;
    }
    for (const auto& [field, target] : links) write_u32(out, field, target);
    const uint32_t entries = uint32_t(out.size());
    out.resize(out.size() + leaves.size() * kDataEntrySize);
    for (size_t i = 0; i < leaves.size(); ++i) {
        const uint32_t entry = entries + uint32_t(i) * kDataEntrySize;
        // A directory refers to its data entry by offset within the section, without the flag,
        // while the data entry holds an address and so needs section_address added.
        write_u32(out, leaves[i].first, entry);
        out.resize(aligned(out.size(), kDataAlignment));
        write_u32(out, entry, section_address + uint32_t(out.size()));
        write_u32(out, entry + 4, uint32_t(leaves[i].second->size()));
        append_bytes(out, *leaves[i].second);
    }
    return out;
}

struct SectionHeader {
    uint32_t at;  // file offset of the header
    uint32_t virtual_size, address, raw_size, raw_offset;
};

SectionHeader section_header(const Bytes& image, const PeLayout& layout, uint16_t index) {
    // The result is a snapshot: once a header has been changed in the image, it has to be read
    // again.
    const uint32_t at = layout.sections + index * kPeSectionHeaderSize;
    return {at, read_u32(image, at + kVirtualSizeField), read_u32(image, at + kAddressField),
            read_u32(image, at + kRawSizeField), read_u32(image, at + kRawOffsetField)};
}

// Takes the old tree's bytes out of the file: the sections behind it move
// down in the file, their addresses stay.
void retire_old_section(Bytes& image, const PeLayout& layout, const SectionHeader& old) {
    const uint32_t end = old.raw_offset + old.raw_size;
    image.erase(image.begin() + old.raw_offset, image.begin() + end);
    for (uint16_t i = 0; i < layout.section_count; ++i) {
        const SectionHeader section = section_header(image, layout, i);
        // Sections without file data have no offset to correct. With 0x200 bytes removed at 0x400,
        // a section at 0x600 moves to 0x400.
        if (section.raw_size && section.raw_offset >= end) {
            write_u32(image, section.at + kRawOffsetField, section.raw_offset - old.raw_size);
        }
    }
    // The virtual size and address stay in the header, so the retired section still covers its
    // address range and leaves no gap between its neighbours.
    std::memcpy(image.data() + old.at, kRetiredSectionName, kSectionNameSize);
    write_u32(image, old.at + kRawSizeField, 0);
    write_u32(image, old.at + kRawOffsetField, 0);
}

}  // namespace

std::optional<std::vector<Resource>> read_resources(const Bytes& stub) {
    PeImage pe;
    std::pair<const Bytes*, std::vector<Resource>> collected{&stub, {}};
    if (!open_pe_image(stub.data(), stub.size(), &pe) || !walk_pe_resources(pe, collect, &collected)) {
        return std::nullopt;
    }
    return collected.second;
}

std::optional<Bytes> with_resources(const Bytes& stub, std::vector<Resource> resources) {
    PeLayout layout;
    if (!read_pe_layout(stub.data(), stub.size(), &layout)) return std::nullopt;
    // The new header goes right behind the last one, so there must be room for it before the end
    // of the headers; otherwise the image is refused.
    const uint32_t new_header = layout.sections + layout.section_count * kPeSectionHeaderSize;
    if (new_header + kPeSectionHeaderSize > layout.headers_size) return std::nullopt;
    Bytes image = stub;
    const uint32_t old_address = read_u32(image, layout.resource_entry);
    uint32_t image_end = 0, file_end = 0, characteristics = 0;
    std::optional<SectionHeader> old;
    for (uint16_t i = 0; i < layout.section_count; ++i) {
        const SectionHeader section = section_header(image, layout, i);
        // Finds the first free address behind all sections: one at 0x3000 with a virtual size of
        // 0x1234 and an alignment of 0x1000 ends at 0x5000.
        image_end = std::max(image_end, section.address + aligned(section.virtual_size, layout.section_alignment));
        if (section.address == old_address && section.raw_size) old = section;
    }
    // The resource directory must start exactly at a section with file data, because that whole
    // section is removed.
    if (!old) return std::nullopt;
    characteristics = read_u32(image, old->at + kCharacteristicsField);
    retire_old_section(image, layout, *old);
    for (uint16_t i = 0; i < layout.section_count; ++i) {
        const SectionHeader section = section_header(image, layout, i);
        if (section.raw_size) file_end = std::max(file_end, section.raw_offset + section.raw_size);
    }
    // Cuts off whatever follows the last section's data, so anything appended to the input file is
    // not carried over.
    image.resize(file_end);

    Tree tree;
    // The map sorts the entries by number, as the directories require. It only points into
    // resources, which must outlive the serializing; of two with the same type, id and language
    // the later one wins.
    for (const Resource& resource : resources) tree[resource.type][resource.id][resource.language] = &resource.data;
    const Bytes section = serialize_tree(tree, image_end);
    const uint32_t raw_size = aligned(section.size(), layout.file_alignment);
    const uint32_t raw_offset = aligned(image.size(), layout.file_alignment);
    image.resize(raw_offset);
    append_bytes(image, section);
    // The file size of the section is padded to the file alignment, while its virtual size below
    // stays the exact length.
    image.resize(raw_offset + raw_size);

    std::memcpy(image.data() + new_header, kSectionName, kSectionNameSize);
    write_u32(image, new_header + kVirtualSizeField, uint32_t(section.size()));
    write_u32(image, new_header + kAddressField, image_end);
    write_u32(image, new_header + kRawSizeField, raw_size);
    write_u32(image, new_header + kRawOffsetField, raw_offset);
    write_u32(image, new_header + kCharacteristicsField, characteristics);
    format::write_u16le(image.data() + layout.section_count_field, uint16_t(layout.section_count + 1));
    write_u32(image, layout.image_size_field, image_end + aligned(section.size(), layout.section_alignment));
    // The data directory is switched to the new section last: its address first, then its size in
    // the four bytes behind.
    write_u32(image, layout.resource_entry, image_end);
    write_u32(image, layout.resource_entry + 4, uint32_t(section.size()));
    return image;
}

}  // namespace build
