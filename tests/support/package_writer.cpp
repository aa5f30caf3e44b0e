#include "package_writer.h"

#include <zlib.h>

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

}  // namespace

Bytes raw_record(int32_t type, const Bytes& payload) {
    Bytes out;
    append_u32(out, uint32_t(type));
    append_u32(out, uint32_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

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
    Bytes out(deflateBound(&stream, uLong(data.size())) + 16);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    int result = deflate(&stream, Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_OK) throw std::runtime_error("deflate failed");
    return out;
}

Bytes build_package(const PackagePlan& plan) {
    if (plan.stub.size() < format::kPackageHeaderSize || plan.stub.size() > format::kMaxArchiveOffset) {
        throw std::runtime_error("stub size outside the 16-bit archive offset");
    }
    const uint32_t script_length = uint32_t(plan.script.size());
    Bytes package = plan.stub;
    const uint32_t archive_offset = uint32_t(package.size());
    append_u32(package, format::kArchiveHeaderSize);
    append_u32(package, format::kArchiveHeaderSize + uint32_t(plan.entries.size()));
    append_u32(package, plan.required_space);
    package.insert(package.end(), plan.entries.begin(), plan.entries.end());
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

void damage_byte(Bytes& package, size_t offset) { package.at(offset) ^= 0xff; }

Bytes stand_in_stub(size_t size) {
    Bytes stub(size, 0);
    stub[0] = 'M';
    stub[1] = 'Z';
    return stub;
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
