// The package layout: where the build puts its fields in the stub's MS-DOS
// header, the archive header and the script block. Shared by the stub, which
// reads packages, and the builder, which writes them; neither repeats a number.
#pragma once
#include <stdint.h>

namespace format {

// Package header: the first 64 bytes of the file, the stub's own DOS header.
constexpr uint32_t kPackageHeaderSize = 64;
constexpr uint32_t kArchiveOffsetField = 0x12;  // u16, 0 = no archive
constexpr uint32_t kScriptSizeField = 0x1c;     // u32, script size before compression
constexpr uint32_t kUnusedField = 0x20;         // 4 bytes, zero
// The first of those bytes says that the package reads its command line, as
// its script's opt-in record does: for the uninstaller, which copies the
// header and has no script, and for a package whose check fails.
constexpr uint32_t kUnattendedMarkField = kUnusedField;
constexpr uint8_t kUnattendedMark = 1;
constexpr uint32_t kChecksumField = 0x24;       // u32, Adler-32 of bytes 40..end
constexpr uint32_t kChecksumStart = 40;
constexpr uint32_t kAdler32Start = 1;

// The archive offset is 16 bits wide, so the stub must end before this byte.
constexpr uint32_t kMaxArchiveOffset = 0xffff;

// Archive header at the archive offset: three u32, offsets relative to it.
constexpr uint32_t kArchiveHeaderSize = 12;
constexpr uint32_t kFirstEntryOffsetField = 0;
constexpr uint32_t kScriptOffsetField = 4;
constexpr uint32_t kRequiredSpaceField = 8;

// Script block: u32 inflated size, then a zlib stream ending in a sync flush.
constexpr uint32_t kScriptPrefixSize = 4;
constexpr uint8_t kSyncFlushMarker[4] = {0x00, 0x00, 0xff, 0xff};

struct ArchiveHeader {
    uint32_t first_entry_offset;
    uint32_t script_offset;
    uint32_t required_space;
};

// Script records: i32 type, u32 payload size, payload; the end marker is a
// lone i32 of -1.
constexpr uint32_t kRecordHeadSize = 8;
constexpr int32_t kEndMarkerType = -1;
constexpr uint32_t kEndMarkerSize = 4;

inline uint16_t read_u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t read_u32le(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void write_u16le(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void write_u32le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace format
