/*
 * Assembles setup packages in memory and alters finished ones for tests. build_package copies the
 * stub, appends the archive header, entry area and compressed script, then goes back into the stub
 * to fill in its header fields, the checksum last, once the bytes it sums are final. stand_in_stub
 * and stand_in_program make stubs for it. sign_package works on a package whose PE header lies at
 * the position that stand_in_program uses. Sizes, zlib results and file access that fail are
 * reported by throwing std::runtime_error.
 */
#include "package_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "format/package_format.h"

namespace testpkg {

namespace {

// Set explicitly: the cross build's zlib is compiled without default allocators.
voidpf zlib_alloc(voidpf, uInt items, uInt size) { return calloc(items, size); }
void zlib_free(voidpf, voidpf block) { free(block); }

void append_u32(Bytes& out, uint32_t value) {
    uint8_t field[4];
    format::write_u32le(field, value);
    out.insert(out.end(), field, field + 4);
}

// The PE headers of the stand-in program, as the loader lays them out.
constexpr size_t kPeHeaderOffsetField = 0x3c;
// The offsets build on each other: a 4-byte signature and a 20-byte file header put the optional
// header at 0x80 + 24 = 152, so the image checksum is at 216 and the directory count at 244.
constexpr uint32_t kPeHeaderAt = 0x80;
constexpr uint32_t kOptionalHeaderAt = kPeHeaderAt + 24;
constexpr uint16_t kOptionalHeaderSize = 224;
constexpr uint32_t kOptionalHeaderSizeAt = kPeHeaderAt + 20;
constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint32_t kImageChecksumAt = kOptionalHeaderAt + 64;
constexpr uint32_t kDirectoryCountAt = kOptionalHeaderAt + 92;
constexpr uint32_t kDirectoryCount = 16;
// In a 32-bit optional header the directories start at 96 and take 8 bytes each, so entry 4, the
// certificate table, is at 96 + 4 * 8 = 128.
constexpr uint32_t kCertificateEntryAt = kOptionalHeaderAt + 128;
constexpr uint32_t kSignerAlignment = 8;
constexpr uint8_t kTableFill = 0xc5;
constexpr uint32_t kSignedImageChecksum = 0x1234567;

}  // namespace

Bytes raw_record(int32_t type, const Bytes& payload) {
    Bytes out;
    append_u32(out, uint32_t(type));
    append_u32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Unlike raw_record, this writes the type alone; no size or payload follows.
Bytes end_marker() {
    Bytes out;
    append_u32(out, uint32_t(format::kEndMarkerType));
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes compress_sync_flushed(const Bytes& data, int level) {
    z_stream stream{};
    stream.zalloc = zlib_alloc;
    stream.zfree = zlib_free;
    if (deflateInit(&stream, level) != Z_OK) throw std::runtime_error("deflateInit failed");
    // deflateBound reckons with Z_FINISH, so the 16 bytes leave room for the flush's empty stored
    // block. deflate also answers Z_OK when the output runs full, so too small a buffer would go
    // unnoticed.
    Bytes out(deflateBound(&stream, uLong(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int result = deflate(&stream, Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    // Ended before the result is checked, so that the throw below does not leak zlib's state.
    deflateEnd(&stream);
    if (result != Z_OK) throw std::runtime_error("deflate failed");
    return out;
}

Bytes build_package(const PackagePlan& plan) {
    // The stub must have room for the fields written into it below, and its size becomes the
    // archive offset, which is stored in 16 bits.
    if (plan.stub.size() < format::kPackageHeaderSize || plan.stub.size() > format::kMaxArchiveOffset) {
        throw std::runtime_error("stub size outside the 16-bit archive offset");
    }
    const uint32_t script_length = uint32_t(plan.script.size());
    Bytes package = plan.stub;
    const uint32_t archive_offset = uint32_t(package.size());
    append_u32(package, format::kArchiveHeaderSize);
    // Both offsets count from the archive start, not from the package start.
    append_u32(package, format::kArchiveHeaderSize + uint32_t(plan.entries.size()));
    append_u32(package, plan.required_space);
    package.insert(package.end(), plan.entries.begin(), plan.entries.end());
    // A plan may give a length that disagrees with the script, here and in the header field, to
    // make an inconsistent package.
    append_u32(package, plan.script_prefix.value_or(script_length));
    Bytes compressed = compress_sync_flushed(plan.script);
    package.insert(package.end(), compressed.begin(), compressed.end());

    format::write_u16le(&package[format::kArchiveOffsetField], uint16_t(archive_offset));
    format::write_u32le(&package[format::kScriptSizeField], plan.script_size_field.value_or(script_length));
    format::write_u32le(&package[format::kUnusedField], 0);
    uLong checksum = adler32(format::kAdler32Start, package.data() + format::kChecksumStart,
                             uInt(package.size() - format::kChecksumStart));
    format::write_u32le(&package[format::kChecksumField], uint32_t(checksum));
    return package;
}

// A second call with the same offset restores the byte; an offset past the end throws
// std::out_of_range.
void damage_byte(Bytes& package, size_t offset) { package.at(offset) ^= 0xff; }

// The size must be at least 2, as the two letters are stored without a bounds check.
Bytes stand_in_stub(size_t size) {
    Bytes stub(size, 0);
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
}

// A program meant for sign_package needs at least 152 + 128 + 8 = 288 bytes, the end of the
// certificate entry.
Bytes stand_in_program(size_t size) {
    Bytes program = stand_in_stub(size);
    format::write_u32le(&program.at(kPeHeaderOffsetField), kPeHeaderAt);
    const uint8_t signature[] = {'P', 'E', 0, 0};
    std::copy(std::begin(signature), std::end(signature), program.begin() + kPeHeaderAt);
    format::write_u16le(&program.at(kOptionalHeaderSizeAt), kOptionalHeaderSize);
    format::write_u16le(&program.at(kOptionalHeaderAt), kPe32Magic);
    format::write_u32le(&program.at(kDirectoryCountAt), kDirectoryCount);
    return program;
}

Bytes sign_package(const Bytes& package, uint32_t table_size) {
    if (format::read_u32le(&package.at(kPeHeaderOffsetField)) != kPeHeaderAt) {
        throw std::runtime_error("the package's PE header is not where the signer looks");
    }
    Bytes signed_package = package;
    // The certificate entry holds a file offset, so cutting there drops the old table but keeps
    // the padding before it. A package of 1001 bytes is padded to 1008; signed again, it is cut
    // back to 1008 and needs no more padding.
    const uint32_t old_table = format::read_u32le(&package.at(kCertificateEntryAt));
    if (old_table != 0) signed_package.resize(old_table);
    while (signed_package.size() % kSignerAlignment != 0) signed_package.push_back(0);
    format::write_u32le(&signed_package.at(kImageChecksumAt), kSignedImageChecksum);
    format::write_u32le(&signed_package.at(kCertificateEntryAt), uint32_t(signed_package.size()));
    format::write_u32le(&signed_package.at(kCertificateEntryAt + 4), table_size);
    signed_package.insert(signed_package.end(), table_size, kTableFill);
    return signed_package;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testpkg
