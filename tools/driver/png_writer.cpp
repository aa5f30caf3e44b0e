/*
 * Encodes an RgbImage as a PNG in memory and writes it to a file. The pixel rows get a filter byte
 * each, are wrapped uncompressed in a zlib stream, and become the single IDAT chunk between IHDR
 * and IEND. Nothing is compressed, so the output is slightly larger than the raw pixels.
 */
#include "png_writer.h"

#include <cstdio>
#include <span>
#include <string_view>

#include "checksums.h"

namespace carrow_driver {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeTruecolour = 2;
constexpr std::uint8_t kFilterNone = 0;
// Deflate "stored" blocks carry a 16-bit length, so data is cut into pieces
// no longer than this.
constexpr std::size_t kMaxStoredBlock = 65535;
// CMF/FLG pair: deflate with a 32K window, fastest level, no dictionary;
// 0x7801 is divisible by 31 as the zlib header check requires.
constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};

using Bytes = std::vector<std::uint8_t>;

void append_big_endian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void append_little_endian16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void append_chunk(Bytes& out, std::string_view type, std::span<const std::uint8_t> body) {
    append_big_endian32(out, static_cast<std::uint32_t>(body.size()));
    // Kept as an index rather than a pointer, because the inserts below may reallocate the buffer.
    const std::size_t type_start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), body.begin(), body.end());
    // The chunk CRC covers the type and the body but not the length.
    const std::span<const std::uint8_t> covered(out.data() + type_start, out.size() - type_start);
    append_big_endian32(out, crc32(covered));
}

Bytes header_body(const RgbImage& image) {
    Bytes body;
    append_big_endian32(body, static_cast<std::uint32_t>(image.width));
    append_big_endian32(body, static_cast<std::uint32_t>(image.height));
    body.push_back(kBitDepth);
    body.push_back(kColourTypeTruecolour);
    body.push_back(0);  // compression method: deflate
    body.push_back(0);  // filter method: adaptive
    body.push_back(0);  // no interlacing
    return body;
}

// Puts a filter byte before each row: a 2 x 2 image has 6 bytes per row and yields 14 bytes. The
// pixels must hold exactly width * height * 3 bytes, as subspan does not check that a full row is
// left.
Bytes filtered_scanlines(const RgbImage& image) {
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    Bytes data;
    data.reserve((row_bytes + 1) * static_cast<std::size_t>(image.height));
    const std::span<const std::uint8_t> pixels(image.pixels);
    for (std::size_t row_start = 0; row_start < pixels.size(); row_start += row_bytes) {
        data.push_back(kFilterNone);
        const auto row = pixels.subspan(row_start, row_bytes);
        data.insert(data.end(), row.begin(), row.end());
    }
    return data;
}

Bytes zlib_stored(std::span<const std::uint8_t> data) {
    Bytes out(std::begin(kZlibHeader), std::end(kZlibHeader));
    std::span<const std::uint8_t> rest = data;
    // The body runs at least once, so empty data still gets the final block that a deflate stream
    // must end with. For 70000 bytes it writes a block of 65535 and then a last one of 4465.
    do {
        const std::size_t length = rest.size() < kMaxStoredBlock ? rest.size() : kMaxStoredBlock;
        const bool is_last = length == rest.size();
        out.push_back(is_last ? 1 : 0);  // BFINAL bit, BTYPE 00 = stored
        append_little_endian16(out, static_cast<std::uint16_t>(length));
        // A stored block repeats its length as a one's complement, so 5 is followed by 0xFFFA.
        append_little_endian16(out, static_cast<std::uint16_t>(~length));
        out.insert(out.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
        rest = rest.subspan(length);
    } while (!rest.empty());
    // Adler-32 covers the original data, not the block headers, and is big-endian unlike the block
    // lengths.
    append_big_endian32(out, adler32(data));
    return out;
}

}  // namespace

Bytes encode_png(const RgbImage& image) {
    Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
    append_chunk(png, "IHDR", header_body(image));
    append_chunk(png, "IDAT", zlib_stored(filtered_scanlines(image)));
    append_chunk(png, "IEND", {});
    return png;
}

bool write_png_file(const std::string& path, const RgbImage& image) {
    const Bytes png = encode_png(image);
    // Binary mode keeps the C runtime from turning each 0x0A byte into two.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered data may reach the disk only on closing, so a failure here counts as a failed
    // write. The file is closed even after a short write, and a partial file is left in place.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace carrow_driver
