// The package's layout as read from its bytes: the header fields, the
// package checksum and where the archive header and the script block lie.
// No file access of its own (the caller reads), so the stub's file reader
// and the host's fuzzing rig share it.
#pragma once
#include <stdint.h>

#include "format/package_format.h"
#include "readers/signed_layout.h"

struct PackageHeader {
    uint8_t bytes[format::kPackageHeaderSize];

    uint16_t archive_offset() const { return format::read_u16le(bytes + format::kArchiveOffsetField); }
    uint32_t script_size() const { return format::read_u32le(bytes + format::kScriptSizeField); }
    uint32_t checksum() const { return format::read_u32le(bytes + format::kChecksumField); }
    bool opted_in_unattended() const { return bytes[format::kUnattendedMarkField] == format::kUnattendedMark; }
};

// The checksum sums the file in mapped views of at most this size: the sum
// reads the system's cached pages in place, so the one pass over a package
// costs about what a plain read of it does (a read into a buffer is a copy
// of those pages, and the sum a second pass over the copy). The view bounds
// the address space and the resident pages the check holds at once: the
// pages of a view stay resident until it is unmapped, so a larger one would
// grow the working set with the package.
constexpr uint32_t kChecksumViewSize = 4u << 20;

// The package checksum of a file of the size (see signed_layout.h), in
// views of at most view_size bytes front to back after one of its head:
// view(offset, length) gives the file's bytes there (none when they cannot
// be had, which ends the sum with false) and release(bytes) gives them back.
// The checksum is the expected one when the file matches it.
template <class View, class Release>
bool checksum_file_views(uint32_t file_size, uint32_t view_size, View view, Release release, uint32_t expected,
                         uint32_t& checksum) {
    uint32_t head_size = file_size < kSignatureHeadSize ? file_size : kSignatureHeadSize;
    const uint8_t* head = view(0, head_size);
    if (!head) return false;
    const ChecksumPlan plan = plan_package_checksum(head, head_size, file_size);
    release(head);
    uint32_t sum = format::kAdler32Start;
    for (uint32_t offset = 0; offset < plan.end;) {
        uint32_t length = plan.end - offset < view_size ? plan.end - offset : view_size;
        const uint8_t* bytes = view(offset, length);
        if (!bytes) return false;
        fold_checksum_view(sum, plan, bytes, offset, length);
        release(bytes);
        offset += length;
    }
    checksum = checksum_matching(sum, plan, expected);
    return true;
}

inline format::ArchiveHeader parse_archive_header(const uint8_t* bytes) {
    return format::ArchiveHeader{format::read_u32le(bytes + format::kFirstEntryOffsetField),
                                 format::read_u32le(bytes + format::kScriptOffsetField),
                                 format::read_u32le(bytes + format::kRequiredSpaceField)};
}

// File offset of the script block's length prefix; the compressed script
// follows it. The sum wraps as the platform's 32-bit file positions do.
inline uint32_t script_block_offset(const PackageHeader& header, const format::ArchiveHeader& archive) {
    return header.archive_offset() + archive.script_offset;
}
