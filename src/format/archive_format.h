// The entry area of the archive: file groups, each a header and a target
// folder followed by folder and file entries flattened in pre-order. Shared
// by the stub, which walks the area, and the builder, which writes it.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace format {

// Group header: five u32, then the target folder text.
constexpr uint32_t kGroupHeaderSize = 20;
constexpr uint32_t kGroupEndField = 0;        // offset after the group, from the archive start
constexpr uint32_t kOverwriteModeField = 4;
constexpr uint32_t kComparisonRuleField = 8;
constexpr uint32_t kSharedFlagField = 12;     // nonzero: shared components
constexpr uint32_t kGroupReservedField = 16;  // written as 0, never read

// When an existing file is replaced by the group's file.
enum class OverwriteMode : uint32_t {
    always = 0,
    if_newer = 1,
    if_newer_or_equal = 2,
    if_older = 3,
    never = 4,
};

// What newer and older are judged by; any other value replaces without
// comparing.
enum class ComparisonRule : uint32_t {
    last_write_time = 0,
    version = 1,
    version_and_last_write_time = 2,
};

// Entry head: name text, u32 depth, one byte of flags.
constexpr uint32_t kEntryDepthSize = 4;
constexpr uint32_t kEntryFlagsSize = 1;
constexpr uint8_t kEntryIsFile = 0x01;      // clear: a folder entry
constexpr uint8_t kEntryCompressed = 0x02;  // the stored data is a sync-flushed zlib stream

// Every real path fits the platform's 260 characters, and each level of a
// tree takes at least a name character and a backslash of them, so no
// package the builder accepts nests deeper.
constexpr uint32_t kMaxEntryDepth = 130;

// File record after a file entry's flags: a head of fixed fields, then the
// stored data.
constexpr uint32_t kFileRecordHeadSize = 48;
constexpr uint32_t kFileAttributesField = 0;
constexpr uint32_t kCreationTimeField = 4;     // u64 FILETIME, low half first
constexpr uint32_t kLastAccessTimeField = 12;  // u64 FILETIME
constexpr uint32_t kLastWriteTimeField = 20;   // u64 FILETIME, compared by the rules
constexpr uint32_t kSizeHighField = 28;        // 0: files stay below 4 GiB
constexpr uint32_t kSizeField = 32;            // size after decoding
constexpr uint32_t kVersionHighField = 36;     // major << 16 | minor, 0 without version
constexpr uint32_t kVersionLowField = 40;      // build << 16 | revision
constexpr uint32_t kStoredSizeField = 44;      // bytes of stored data that follow

constexpr uint32_t kNormalFileAttributes = 0x80;
constexpr uint32_t kReadOnlyFileAttributes = 0x01;

// The record head exactly as stored, read in one copy: the format is
// little-endian, as are the stub's and the builder's machines.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the package format is little-endian");
#pragma pack(push, 1)
struct FileRecord {
    uint32_t attributes;
    uint64_t creation_time;
    uint64_t last_access_time;
    uint64_t last_write_time;
    uint32_t size_high;
    uint32_t size;
    uint32_t version_high;
    uint32_t version_low;
    uint32_t stored_size;
};

struct GroupHeader {
    uint32_t group_end;
    uint32_t overwrite_mode;
    uint32_t comparison_rule;
    uint32_t shared;
    uint32_t reserved;
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == kFileRecordHeadSize);
static_assert(offsetof(FileRecord, attributes) == kFileAttributesField);
static_assert(offsetof(FileRecord, creation_time) == kCreationTimeField);
static_assert(offsetof(FileRecord, last_access_time) == kLastAccessTimeField);
static_assert(offsetof(FileRecord, last_write_time) == kLastWriteTimeField);
static_assert(offsetof(FileRecord, size_high) == kSizeHighField);
static_assert(offsetof(FileRecord, size) == kSizeField);
static_assert(offsetof(FileRecord, version_high) == kVersionHighField);
static_assert(offsetof(FileRecord, version_low) == kVersionLowField);
static_assert(offsetof(FileRecord, stored_size) == kStoredSizeField);
static_assert(sizeof(GroupHeader) == kGroupHeaderSize);
static_assert(offsetof(GroupHeader, group_end) == kGroupEndField);
static_assert(offsetof(GroupHeader, overwrite_mode) == kOverwriteModeField);
static_assert(offsetof(GroupHeader, comparison_rule) == kComparisonRuleField);
static_assert(offsetof(GroupHeader, shared) == kSharedFlagField);
static_assert(offsetof(GroupHeader, reserved) == kGroupReservedField);

}  // namespace format
