/*
 * Repacks a PNG in memory: it splits the file into chunks, joins the image data, inflates it and
 * deflates it again. The pixels are never interpreted, so their format and row filters stay as
 * they were. The other chunks keep their order and go before the single new image data chunk. The
 * file is opened for writing only after both zlib steps have succeeded, so one that is rejected
 * stays untouched.
 */
#include "png_squeeze.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "child_process.h"

namespace preview {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr std::size_t kSignatureSize = 8, kLengthSize = 4, kTypeSize = 4, kCrcSize = 4;
constexpr std::size_t kInflateStep = 1 << 20;

uint32_t big_endian32(const std::string& bytes, std::size_t at) {
    uint32_t value = 0;
    // The cast keeps a byte above 127 from spreading its sign into the higher bits. The bytes 0,
    // 0, 1, 2 give 258.
    for (std::size_t i = 0; i < kLengthSize; ++i) value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

void append_big_endian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift & 0xFF);
}

void append_chunk(std::string& out, const std::string& type, const std::string& data) {
    append_big_endian32(out, uint32_t(data.size()));
    // The checksum covers type and data but not the length, hence the joined body.
    const std::string body = type + data;
    out += body;
    append_big_endian32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

bool inflate_all(const std::string& in, std::string& out) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = uInt(in.size());
    int status = Z_OK;
    // Each turn adds 1 MiB of room and then trims what inflate left unused. Input that ends too
    // early makes no more progress and returns an error status, so the loop ends and the result is
    // false.
    while (status == Z_OK) {
        const std::size_t done = out.size();
        out.resize(done + kInflateStep);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = uInt(kInflateStep);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

bool deflate_best(const std::string& in, std::string& out) {
    // The bound is the worst case; compress2 replaces size with the true length, to which the
    // string is then cut.
    uLongf size = compressBound(uLong(in.size()));
    out.resize(size);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                  uLong(in.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

}  // namespace

bool squeeze_png(const std::filesystem::path& file) {
    const std::string png = read_text_file(file);
    // A file shorter than the signature, even an empty one, compares as unequal.
    if (png.compare(0, kSignatureSize, kSignature, kSignatureSize) != 0) return false;
    std::string chunks, image_data;
    std::size_t at = kSignatureSize;
    while (at + kLengthSize + kTypeSize + kCrcSize <= png.size()) {
        const uint32_t length = big_endian32(png, at);
        // The loop's condition guarantees that the subtraction cannot wrap below zero, so a length
        // reaching past the end of the file is caught before any data is taken.
        if (length > png.size() - at - kLengthSize - kTypeSize - kCrcSize) return false;
        const std::string type = png.substr(at + kLengthSize, kTypeSize);
        const std::string data = png.substr(at + kLengthSize + kTypeSize, length);
        if (type == "IDAT") image_data += data;
        else if (type != "IEND") append_chunk(chunks, type, data);
        at += kLengthSize + kTypeSize + length + kCrcSize;
    }
    std::string pixels, packed;
    if (!inflate_all(image_data, pixels) || !deflate_best(pixels, packed)) return false;
    std::string out(kSignature, kSignatureSize);
    out += chunks;
    append_chunk(out, "IDAT", packed);
    append_chunk(out, "IEND", "");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
    return true;
}

}  // namespace preview
