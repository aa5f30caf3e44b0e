// The package's layout as read from its bytes: the header fields, the
// checksum over the file tail and where the archive header and the script
// block lie. No file access of its own (the caller reads), so the stub's file
// reader and the host's fuzzing rig share it.
#pragma once
#include <stdint.h>

#include "format/package_format.h"
#include "zlib.h"

struct PackageHeader {
    uint8_t bytes[format::kPackageHeaderSize];

    uint16_t archive_offset() const { return format::read_u16le(bytes + format::kArchiveOffsetField); }
    uint32_t script_size() const { return format::read_u32le(bytes + format::kScriptSizeField); }
    uint32_t checksum() const { return format::read_u32le(bytes + format::kChecksumField); }
};

// One buffer of this size, the caller's, is the whole memory the checksum
// needs. Reads this large keep the one pass over a package close to a plain
// read of the file: 512-byte reads took eighteen times as long under Wine,
// 64 KiB reads a third longer.
constexpr uint32_t kChecksumChunkSize = 1024 * 1024;

// Adler-32 of bytes 40 to the end of a file of the size, read front to back
// into the chunk by read_chunk(chunk, length), which is false when a read
// fails or comes short. The reader starts at byte 40.
template <class ReadChunk>
bool checksum_file_tail(uint32_t file_size, uint8_t* chunk, ReadChunk read_chunk, uint32_t& checksum) {
    uint32_t remaining = file_size > format::kChecksumStart ? file_size - format::kChecksumStart : 0;
    checksum = format::kAdler32Start;
    while (remaining > 0) {
        uint32_t length = remaining < kChecksumChunkSize ? remaining : kChecksumChunkSize;
        if (!read_chunk(chunk, length)) return false;
        checksum = uint32_t(adler32(checksum, chunk, length));
        remaining -= length;
    }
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
