// The stub's deflate decoder against zlib's inflate on the same bytes: the
// same count and the same bytes inflated, whether the output goes into one
// block or through a buffer handed over when full (and perhaps refused),
// and for raw streams the same verdict on a whole stream. The input is a
// few bytes of settings, then either the stream itself or a payload that
// zlib deflates and the settings damage in one byte.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "zlib.h"
#include "zlib_reference.h"

namespace {

constexpr size_t kSettingsSize = 8;
constexpr uint32_t kCapacityOfPayload = 0xffffff;  // the capacity is the payload's size
constexpr int kRawWindowBits = -MAX_WBITS;

enum Kind : uint8_t { kStreamAsGiven, kDeflatedPayload, kRawAsGiven, kRawDeflatedPayload, kKindCount };

struct Settings {
    Kind kind;
    bool handed_over;     // through a window-sized buffer instead of one block
    uint8_t refused_at;   // the hand-over that is refused, 0 for none
    int level;
    bool finished;        // the deflated payload ends in a final block
    uint32_t capacity;
    uint16_t damaged_at;
    uint8_t damage;       // xor for that byte
};

Settings read_settings(const uint8_t* data) {
    Settings s{};
    s.kind = Kind(data[0] % kKindCount);
    s.handed_over = data[0] & 0x10;
    s.finished = data[0] & 0x20;
    s.refused_at = data[1] & 0x0f;
    s.level = data[1] >> 4 > 9 ? 9 : data[1] >> 4;
    s.capacity = uint32_t(data[2]) | uint32_t(data[3]) << 8 | uint32_t(data[4]) << 16;
    s.damaged_at = uint16_t(data[5] | data[6] << 8);
    s.damage = data[7];
    return s;
}

std::vector<uint8_t> deflated(const uint8_t* payload, size_t size, const Settings& s, bool raw) {
    z_stream stream{};
    if (deflateInit2(&stream, s.level, Z_DEFLATED, raw ? kRawWindowBits : MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::vector<uint8_t> out(deflateBound(&stream, uLong(size)) + 16);
    stream.next_in = const_cast<Bytef*>(payload);
    stream.avail_in = uInt(size);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, s.finished ? Z_FINISH : Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (s.damaged_at < out.size()) out[s.damaged_at] ^= s.damage;
    return out;
}

// Collects what is handed over and refuses the chosen hand-over.
struct Collector {
    std::vector<uint8_t> bytes;
    int calls = 0;
    int refused_at;

    static bool take(void* context, const uint8_t* data, uint32_t count) {
        auto& self = *static_cast<Collector*>(context);
        FUZZ_CHECK(count > 0);
        self.bytes.insert(self.bytes.end(), data, data + count);
        return ++self.calls != self.refused_at;
    }
};

// What one decoder made of the stream: the count and every byte it wrote.
struct Result {
    int written;
    std::vector<uint8_t> bytes;
};

template <class Decode>
Result run_output(const Settings& s, uint32_t capacity, Decode decode) {
    Collector collector{{}, 0, s.refused_at};
    std::vector<uint8_t> buffer(s.handed_over ? kDeflateWindowSize : (capacity ? capacity : 1));
    InflateOutput output = s.handed_over
        ? InflateOutput{buffer.data(), uint32_t(buffer.size()), Collector::take, &collector}
        : block_output(buffer.data(), capacity);
    int written = decode(output);
    if (!s.handed_over) return {written, std::vector<uint8_t>(buffer.begin(), buffer.begin() + capacity)};
    return {written, collector.bytes};
}

void compare_wrapped(const std::vector<uint8_t>& stream, const Settings& s, uint32_t capacity) {
    InflateInput input = block_input(stream.data(), uint32_t(stream.size()));
    Result reference = run_output(s, capacity, [&](InflateOutput& output) {
        return fuzz::zlib_inflate_in_slices(input, output, capacity);
    });
    Result ours = run_output(s, capacity, [&](InflateOutput& output) {
        DeflateDecoder decoder;
        std::memset(&decoder, 0xa5, sizeof decoder);  // nothing may rely on zeroed memory
        fuzz::SliceObserver observer{uint32_t(stream.size())};
        return inflate_in_slices(input, output, capacity, &decoder, observer);
    });
    FUZZ_CHECK(ours.written == reference.written);
    FUZZ_CHECK(ours.bytes == reference.bytes);
}

void compare_raw(const std::vector<uint8_t>& stream, uint32_t capacity) {
    std::vector<uint8_t> expected(capacity ? capacity : 1), actual(capacity ? capacity : 1);
    uint32_t reference_written = 0;
    bool reference_whole =
        fuzz::zlib_inflate_raw_whole(stream.data(), uint32_t(stream.size()), expected.data(), capacity, reference_written);
    DeflateDecoder decoder{};
    decoder.input = block_input(stream.data(), uint32_t(stream.size()));
    decoder.output = block_output(actual.data(), capacity);
    decoder.capacity = capacity;
    bool whole = inflate_deflate(decoder, false) == DeflateEnd::kStreamEnd && decoder.total == capacity;
    FUZZ_CHECK(whole == reference_whole);
    FUZZ_CHECK(decoder.total == reference_written);
    FUZZ_CHECK(expected == actual);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettingsSize) return 0;
    Settings s = read_settings(data);
    const uint8_t* payload = data + kSettingsSize;
    size_t payload_size = size - kSettingsSize;
    bool raw = s.kind == kRawAsGiven || s.kind == kRawDeflatedPayload;
    bool deflate_first = s.kind == kDeflatedPayload || s.kind == kRawDeflatedPayload;
    std::vector<uint8_t> stream =
        deflate_first ? deflated(payload, payload_size, s, raw) : std::vector<uint8_t>(payload, payload + payload_size);
    uint32_t capacity = s.capacity == kCapacityOfPayload ? uint32_t(payload_size) : s.capacity % (fuzz::kMaxBlockSize + 1);
    if (raw) {
        compare_raw(stream, capacity);
    } else {
        compare_wrapped(stream, s, capacity);
    }
    return 0;
}
