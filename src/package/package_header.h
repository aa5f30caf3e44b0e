// The package header in the stub's DOS header, the checksum over the file and
// the loading of the setup script.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "format/package_format.h"

struct PackageHeader {
    uint8_t bytes[format::kPackageHeaderSize];

    uint16_t archive_offset() const { return format::read_u16le(bytes + format::kArchiveOffsetField); }
    uint32_t script_size() const { return format::read_u32le(bytes + format::kScriptSizeField); }
    uint32_t checksum() const { return format::read_u32le(bytes + format::kChecksumField); }
};

// Reads the first 64 bytes; false on a failed or short read (no message).
bool read_package_header(HANDLE file, PackageHeader& header);

// Checks the Adler-32 of bytes 40 to the end against the header in one pass
// of 512-byte reads. On failure its message has been shown.
bool verify_package(HANDLE file, const PackageHeader& header);

// Reads the archive header and inflates the setup script into the installer
// state (a block of exactly the script's length prefix).
void load_setup_script(HANDLE file, const PackageHeader& header);
