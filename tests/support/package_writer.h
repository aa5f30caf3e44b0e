// Writes setup packages for tests, on top of the package format: header
// fields, Adler-32, archive header, entry area, script block ending in a sync
// flush. Builds on the host and with the cross compiler alike.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testpkg {

using Bytes = std::vector<uint8_t>;

// One script record: i32 type, u32 size, payload.
Bytes raw_record(int32_t type, const Bytes& payload);
Bytes end_marker();
Bytes concat(std::initializer_list<Bytes> parts);

// A zlib stream (header, deflate data) ended by a sync flush: no final block,
// no Adler-32 trailer, as packages carry them.
Bytes compress_sync_flushed(const Bytes& data, int level = 9);

struct PackagePlan {
    Bytes stub;
    Bytes entries;   // the entry area, between the archive header and the script
    Bytes script;    // the inflated setup script
    uint32_t required_space = 0;
    std::optional<uint32_t> script_size_field;  // header's script size, default: script length
    std::optional<uint32_t> script_prefix;      // script block's length prefix, default: script length
};

// The package: stub, archive header, entries, script block, with the header
// fields and the checksum filled in.
Bytes build_package(const PackagePlan& plan);

// Changes one byte (inverts its bits), leaving the checksum as it was.
void damage_byte(Bytes& package, size_t offset);

// The smallest stub the format accepts, for tests that never run it: a DOS
// header and zero padding of the given size.
Bytes stand_in_stub(size_t size = 1024);

// A stand-in stub with the PE headers a code signer rewrites: a 32-bit
// optional header whose image checksum and certificate entry are zero.
Bytes stand_in_program(size_t size = 1024);

// The package as a code signer leaves it: the image checksum set, zero
// padding to a multiple of 8, a certificate table of table_size bytes
// appended and named by the certificate entry. The table of a signed
// package is replaced, as a signer that signs again does. The package's
// PE header lies where the stand-in program's does (as the stub's does).
Bytes sign_package(const Bytes& package, uint32_t table_size);

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);

}  // namespace testpkg
