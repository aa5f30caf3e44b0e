// Little-endian appending for everything the builder writes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "format/package_format.h"

namespace build {

using Bytes = std::vector<uint8_t>;

inline void append_u8(Bytes& out, uint8_t value) { out.push_back(value); }
// The bytes are laid out explicitly rather than copied from memory: 0x1234 is appended as 34 12.
inline void append_u16(Bytes& out, uint16_t value) {
    uint8_t field[2];
    format::write_u16le(field, value);
    out.insert(out.end(), field, field + 2);
}
inline void append_u32(Bytes& out, uint32_t value) {
    uint8_t field[4];
    format::write_u32le(field, value);
    out.insert(out.end(), field, field + 4);
}
// The low half goes first, which keeps the whole value little-endian.
inline void append_u64(Bytes& out, uint64_t value) {
    append_u32(out, uint32_t(value));
    append_u32(out, uint32_t(value >> 32));
}
// The closing zero marks the end, so a zero inside the text would cut it short for a reader.
inline void append_text(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}
// The two vectors must differ: insert may not take its range from the vector it changes.
inline void append_bytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace build
