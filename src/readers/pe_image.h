// The parts of a PE image (a Windows program or library) that the program
// and the builder read: the section table, the resource tree and the fields
// that a signer rewrites. Plain code
// over a byte range, without system calls or allocation, so that the host's
// fuzz targets compile the very same code; every read is bounds-checked
// against the range, and offsets add up without wrapping.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/byte_cursor.h"

// The DOS header's field that holds the file offset of the PE header.
constexpr uint32_t kPeHeaderOffsetField = 0x3c;

constexpr uint16_t kIconResourceType = 3;
constexpr uint16_t kRawDataResourceType = 10;
constexpr uint16_t kIconGroupResourceType = 14;
constexpr uint16_t kVersionResourceType = 16;
// In place of a resource id: the first one of the type.
constexpr int kAnyResourceId = -1;

// A place in the file: its offset and byte count.
struct FileSpan {
    uint32_t offset;
    uint32_t size;
};

// The fields a code signer rewrites after the build: the image checksum
// (u32) and the certificate table's directory entry (u32 file offset, u32
// size; an empty entry means the image is unsigned). File offsets inside
// the file; 0 when the image has no certificate entry.
struct SignatureFields {
    uint32_t image_checksum;
    uint32_t certificate_entry;
};
constexpr uint32_t kImageChecksumSize = 4;
constexpr uint32_t kCertificateEntrySize = 8;

struct PeImage {
    const uint8_t* file;
    size_t size;
    uint32_t sections;  // file offset of the section table
    uint16_t section_count;
    uint32_t resources;  // file offset of the resource tree's root
    SignatureFields signature;
};

// False when the bytes are no 32- or 64-bit PE image with a resource tree.
bool open_pe_image(const uint8_t* file, size_t size, PeImage* pe);

// The data of the resource with the numeric type and id (or the type's first
// id), in its first language, as a place inside the file. False when there
// is no such resource or its data lies outside the file.
bool find_pe_resource(const PeImage& pe, uint16_t type, int id, FileSpan* data);

// The signature fields of the image; false when it has none (no PE image,
// or one without a certificate entry). An image without a resource tree
// has them too.
bool find_signature_fields(const uint8_t* file, size_t size, SignatureFields* fields);

// Both steps at once, for one lookup.
bool find_resource_data(const uint8_t* file, size_t size, uint16_t type, int id, FileSpan* data);

// The header fields that placing a new resource tree in a 32-bit image
// changes or obeys, as file offsets of the fields or their values.
struct PeLayout {
    uint32_t section_count_field;  // u16
    uint32_t sections;             // the section table
    uint16_t section_count;
    uint32_t section_alignment;
    uint32_t file_alignment;
    uint32_t image_size_field;     // u32 SizeOfImage
    uint32_t headers_size;         // where the first section's bytes may start
    uint32_t resource_entry;       // the resource directory entry: u32 address, u32 size
};
constexpr uint32_t kPeSectionHeaderSize = 40;

// False when the bytes are no 32-bit PE image with a resource directory entry.
bool read_pe_layout(const uint8_t* file, size_t size, PeLayout* layout);

// One leaf of the resource tree: numeric type, id and language, and its
// data inside the file.
struct PeResource {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    FileSpan data;
};
typedef bool (*PeResourceVisitor)(void* context, const PeResource& resource);

// Every resource in tree order. False when the tree holds a named entry,
// leaves the file, or the visitor stops the walk.
bool walk_pe_resources(const PeImage& pe, PeResourceVisitor visit, void* context);

// a + b, or an offset beyond every file when the sum would wrap.
uint32_t offset_sum(uint32_t a, uint32_t b);
// A cursor at the offset of the file; one past its end has failed already.
format::ByteCursor cursor_at(const uint8_t* file, size_t size, uint32_t offset);
