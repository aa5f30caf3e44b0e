/*
 * Turns the headers and resource tree of a PE image into file offsets, reading each field through
 * a cursor that carries its own failure flag. open_pe_image must succeed before find_pe_resource
 * or walk_pe_resources is used, because both start from the section table and tree root that it
 * leaves in PeImage. Two kinds of position meet here: tree entries count from the tree's root,
 * while data entries hold image addresses that address_to_offset maps through the section table.
 * read_pe_layout reads the headers by itself and accepts 32-bit images only.
 */
#include "readers/pe_image.h"

#include "format/byte_cursor.h"

namespace {

using format::ByteCursor;

// The PE image's own layout, as the loader reads it.
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint32_t kSectionCountField = 2;     // in the file header, after the signature
constexpr uint32_t kOptionalHeaderSizeField = 16;
constexpr uint32_t kFileHeaderSize = 20;
// The optional header of a 32-bit image; a 64-bit one has its directory
// count and directories 16 bytes further on.
constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr uint32_t kPe32PlusShift = 16;
constexpr uint32_t kImageChecksumField = 64;  // the same place in both
constexpr uint32_t kSectionAlignmentField = 32;  // file alignment follows
constexpr uint32_t kImageSizeField = 56;         // headers size follows
// The level whose entries must lead to data; entries at levels 0 and 1 must lead to
// subdirectories.
constexpr int kLanguageLevel = 2;
constexpr uint32_t kDirectoryCountField = 92;
constexpr uint32_t kDataDirectories = 96;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kCertificateDirectory = 4;
constexpr uint32_t kDataDirectorySize = 8;
constexpr uint32_t kSectionAddressField = 12;  // virtual address, raw size, raw offset follow

// The resource tree: type, id and language levels of directories, then data entries.
constexpr uint32_t kNamedEntryCountField = 12;  // then the numbered entries' count, then the entries
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kNamedEntryFlag = 0x80000000u;
// Tested in an entry's second word, where the flag above belongs to the first; the remaining 31
// bits are an offset from the tree's root.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;

// File offsets add up without wrapping: a sum past the largest offset stays
// there, beyond every file, so the cursor at it fails.
constexpr uint32_t kBeyondEveryFile = 0xffffffffu;

struct Section {
    uint32_t address;
    uint32_t raw_size;
    uint32_t raw_offset;
};

// The index is not compared with section_count here, so the caller bounds it. The product stays
// small: 65535 * 40 is under three million.
bool section_at(const PeImage& pe, uint16_t index, Section* section) {
    uint32_t header = offset_sum(pe.sections, index * kPeSectionHeaderSize);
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
        // The length is compared first so that raw_size - length cannot wrap. With a section at
        // 0x3000, raw size 0x200 and raw offset 0x1400, address 0x3010 with length 0x10 gives into
        // = 0x10 and file offset 0x1410.
        if (length > section.raw_size || into > section.raw_size - length) continue;
        *offset = offset_sum(section.raw_offset, into);
        // The first section that holds the range decides. Its raw place may still run past the
        // file, and then the answer is false although the offset has been written.
        return offset_sum(*offset, length) <= pe.size;
    }
    return false;
}

// The file offset of the optional header's data directory entry with the
// index, or 0 when the image has none.
uint32_t data_directory_entry(const PeImage& pe, uint32_t optional, uint16_t optional_size, uint32_t shift,
                              uint32_t directory_count, uint32_t index) {
    // For the resource directory this is 96 + 2 * 8 = 112 in a 32-bit image and 128 in a 64-bit
    // one, so the optional header must have at least 120 or 136 bytes.
    uint32_t directory = kDataDirectories + shift + index * kDataDirectorySize;
    uint32_t entry = offset_sum(optional, directory);
    bool inside = directory_count > index && directory + kDataDirectorySize <= optional_size &&
                  offset_sum(entry, kDataDirectorySize) <= pe.size;
    // Zero can stand for none because the optional header follows the PE signature and the file
    // header, so no real entry starts at offset 0.
    return inside ? entry : 0;
}

}  // namespace

// Fills pe in stages: section table, signature fields, then the resource root. A false result can
// therefore leave the earlier stages filled in, which find_signature_fields relies on; a failure
// before the section count is read leaves pe untouched.
bool open_pe_image(const uint8_t* file, size_t size, PeImage* pe) {
    ByteCursor cursor = cursor_at(file, size, kPeHeaderOffsetField);
    uint32_t header = cursor.read_u32();
    cursor = cursor_at(file, size, header);
    if (cursor.read_u32() != kPeSignature) return false;
    uint32_t file_header = offset_sum(header, sizeof(kPeSignature));
    cursor = cursor_at(file, size, offset_sum(file_header, kSectionCountField));
    *pe = PeImage{file, size, 0, cursor.read_u16(), 0, {0, 0}};
    cursor = cursor_at(file, size, offset_sum(file_header, kOptionalHeaderSizeField));
    uint16_t optional_size = cursor.read_u16();
    uint32_t optional = offset_sum(file_header, kFileHeaderSize);
    // The section table starts where the optional header ends by its declared size, not by a fixed
    // one. It must be set before address_to_offset runs below.
    pe->sections = offset_sum(optional, optional_size);
    cursor = cursor_at(file, size, optional);
    uint16_t magic = cursor.read_u16();
    // Each new cursor drops the failure of the one before. The section count, header size and
    // magic lie at rising offsets (2, 16 and 20 from the file header), so a magic inside the file
    // means the two earlier fields were inside as well.
    if (cursor.failed || (magic != kPe32Magic && magic != kPe32PlusMagic)) return false;
    uint32_t shift = magic == kPe32PlusMagic ? kPe32PlusShift : 0;
    cursor = cursor_at(file, size, offset_sum(optional, kDirectoryCountField + shift));
    uint32_t count = cursor.read_u32();
    if (cursor.failed) return false;
    SignatureFields& signature = pe->signature;
    signature.certificate_entry =
        data_directory_entry(*pe, optional, optional_size, shift, count, kCertificateDirectory);
    // Set only together with the certificate entry, so the two signature fields are either both
    // present or both 0.
    if (signature.certificate_entry) signature.image_checksum = offset_sum(optional, kImageChecksumField);
    uint32_t resources = data_directory_entry(*pe, optional, optional_size, shift, count, kResourceDirectory);
    // With no resource directory this reads at offset 0, and the value goes unused because the
    // test below stops at resources first.
    uint32_t address = cursor_at(file, size, resources).read_u32();
    return resources && address_to_offset(*pe, address, kDirectoryHeaderSize, &pe->resources);
}

// The result of open_pe_image is ignored on purpose: it is also false for an image that merely
// lacks resources. The zeroed pe makes an early failure read as no certificate entry.
bool find_signature_fields(const uint8_t* file, size_t size, SignatureFields* fields) {
    PeImage pe = {};
    if (!file) return false;
    open_pe_image(file, size, &pe);
    *fields = pe.signature;
    return pe.signature.certificate_entry != 0;
}

namespace {

// The entry with the numeric id in the directory at the tree offset (any
// id: the first entry); its target, a subdirectory or a data entry as wanted.
bool find_tree_entry(const PeImage& pe, uint32_t directory, int id, bool subdirectory, uint32_t* target) {
    // The directory argument counts from the tree's root, as does the target handed back, so one
    // lookup's result feeds the next.
    ByteCursor cursor =
        cursor_at(pe.file, pe.size, offset_sum(offset_sum(pe.resources, directory), kNamedEntryCountField));
    uint32_t named = cursor.read_u16();
    uint32_t count = named + cursor.read_u16();
    // Named entries come first and are counted too, so that a numeric search steps over them; a
    // search for any id may stop at one.
    for (uint32_t i = 0; i < count && !cursor.failed; ++i) {
        uint32_t name = cursor.read_u32();
        uint32_t offset = cursor.read_u32();
        bool numbered = !(name & kNamedEntryFlag);
        if (cursor.failed || (id >= 0 && (!numbered || name != uint32_t(id)))) continue;
        // The first match settles the search: an entry of the wrong kind ends it, and later
        // entries are not tried.
        if (bool(offset & kSubdirectoryFlag) != subdirectory) return false;
        *target = offset & ~kSubdirectoryFlag;
        return true;
    }
    return false;
}

}  // namespace

// Goes down three levels: type from the root, then id, then whichever language comes first. On
// failure data->size may already have been overwritten, while data->offset is written only on
// success.
bool find_pe_resource(const PeImage& pe, uint16_t type, int id, FileSpan* data) {
    uint32_t ids = 0, languages = 0, entry = 0;
    if (!find_tree_entry(pe, 0, type, true, &ids) ||
        !find_tree_entry(pe, ids, id, true, &languages) ||
        !find_tree_entry(pe, languages, kAnyResourceId, false, &entry)) {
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

// Fills layout as it goes, so its fields count only when the result is true.
bool read_pe_layout(const uint8_t* file, size_t size, PeLayout* layout) {
    ByteCursor cursor = cursor_at(file, size, kPeHeaderOffsetField);
    const uint32_t header = cursor.read_u32();
    cursor = cursor_at(file, size, header);
    if (cursor.read_u32() != kPeSignature) return false;
    const uint32_t file_header = offset_sum(header, sizeof(kPeSignature));
    layout->section_count_field = offset_sum(file_header, kSectionCountField);
    cursor = cursor_at(file, size, layout->section_count_field);
    layout->section_count = cursor.read_u16();
    cursor = cursor_at(file, size, offset_sum(file_header, kOptionalHeaderSizeField));
    const uint16_t optional_size = cursor.read_u16();
    const uint32_t optional = offset_sum(file_header, kFileHeaderSize);
    layout->sections = offset_sum(optional, optional_size);
    cursor = cursor_at(file, size, optional);
    if (cursor.read_u16() != kPe32Magic) return false;
    cursor = cursor_at(file, size, offset_sum(optional, kSectionAlignmentField));
    layout->section_alignment = cursor.read_u32();
    layout->file_alignment = cursor.read_u32();
    layout->image_size_field = offset_sum(optional, kImageSizeField);
    cursor = cursor_at(file, size, layout->image_size_field);
    // Steps over the image size to reach the headers size behind it.
    cursor.read_u32();
    layout->headers_size = cursor.read_u32();
    cursor = cursor_at(file, size, offset_sum(optional, kDirectoryCountField));
    const uint32_t count = cursor.read_u32();
    // The directory count lies after every optional header field read above, so this one check
    // covers them too.
    if (cursor.failed) return false;
    // A temporary image with no resource root; data_directory_entry needs it for the file size.
    PeImage pe{file, size, layout->sections, layout->section_count, 0, {0, 0}};
    layout->resource_entry = data_directory_entry(pe, optional, optional_size, 0, count, kResourceDirectory);
    // Both alignments are nonzero whenever the result is true.
    return layout->resource_entry != 0 && layout->section_alignment && layout->file_alignment;
}

namespace {

// State shared by the levels of one walk. Each level overwrites its own slot of path, so a leaf
// sees the type and id it was reached through.
struct TreeWalk {
    const PeImage& pe;
    PeResourceVisitor visit;
    void* context;
    uint32_t path[2];  // type and id on the way down
};

// Level 0 holds types, 1 ids, 2 languages with their data entries.
bool walk_directory(TreeWalk& walk, uint32_t directory, int level) {
    ByteCursor cursor =
        cursor_at(walk.pe.file, walk.pe.size, offset_sum(offset_sum(walk.pe.resources, directory), kNamedEntryCountField));
    const uint32_t named = cursor.read_u16();
    const uint32_t count = named + cursor.read_u16();
    if (cursor.failed || named) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = cursor.read_u32();
        const uint32_t offset = cursor.read_u32();
        const bool subdirectory = offset & kSubdirectoryFlag;
        if (cursor.failed || subdirectory != (level < kLanguageLevel)) return false;
        if (subdirectory) {
            // Only levels 0 and 1 get here, since the check above rejects a subdirectory at level
            // 2, so the index stays inside path.
            walk.path[level] = name;
            // A directory that points at itself or above would never end.
            if ((offset & ~kSubdirectoryFlag) <= directory || !walk_directory(walk, offset & ~kSubdirectoryFlag, level + 1)) {
                return false;
            }
            continue;
        }
        ByteCursor data = cursor_at(walk.pe.file, walk.pe.size, offset_sum(walk.pe.resources, offset));
        const uint32_t address = data.read_u32();
        // The braces evaluate left to right, and the address was read just before, so this read
        // yields the size. The offset starts at 0 and is filled in by address_to_offset below.
        PeResource resource{walk.path[0], walk.path[1], name, {0, data.read_u32()}};
        if (data.failed || !address_to_offset(walk.pe, address, resource.data.size, &resource.data.offset) ||
            !walk.visit(walk.context, resource)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The visitor may already have received some resources when the walk returns false, so a caller
// must not take those for the whole tree.
bool walk_pe_resources(const PeImage& pe, PeResourceVisitor visit, void* context) {
    TreeWalk walk{pe, visit, context, {0, 0}};
    return walk_directory(walk, 0, 0);
}

// An offset equal to the size is still accepted, leaving a cursor with no bytes ahead of it. The
// file pointer is not checked for null here.
ByteCursor cursor_at(const uint8_t* file, size_t size, uint32_t offset) {
    if (offset > size) return ByteCursor{file, size, size, true};
    return ByteCursor{file, size, size_t(offset), false};
}

uint32_t offset_sum(uint32_t a, uint32_t b) {
    // A wrapped sum is smaller than either operand: 0xfffffff0 + 0x20 gives 0x10, which is turned
    // into the largest offset.
    uint32_t sum = a + b;
    return sum < a ? kBeyondEveryFile : sum;
}

// The null test comes first because open_pe_image does not make it, and pe is read only after it
// has been opened.
bool find_resource_data(const uint8_t* file, size_t size, uint16_t type, int id, FileSpan* data) {
    PeImage pe;
    return file && open_pe_image(file, size, &pe) && find_pe_resource(pe, type, id, data);
}
