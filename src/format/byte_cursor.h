// A bounds-checked reader over a byte range, for every reader of package
// bytes: the script walk, the record payloads and the archive entries. It
// never reads past its end; a read that would sets `failed` and yields zero
// or an empty text, so callers check once after a run of reads. Plain code
// without allocation or system calls: it builds for the stub and the host.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/package_format.h"

namespace format {

// A text inside the range: its bytes up to (not including) the NUL, or up to
// the range's end when the NUL is missing.
struct TextSpan {
    const char* text;
    size_t length;
};

struct ByteCursor {
    const uint8_t* data;
    size_t size;
    size_t position;
    bool failed;

    size_t remaining() const { return position < size ? size - position : 0; }
    bool at_end() const { return position >= size; }

    bool take(size_t count) {
        if (failed || count > remaining()) {
            failed = true;
            return false;
        }
        position += count;
        return true;
    }

    uint8_t read_u8() { return take(1) ? data[position - 1] : 0; }
    uint16_t read_u16() { return take(2) ? read_u16le(data + position - 2) : 0; }
    uint32_t read_u32() { return take(4) ? read_u32le(data + position - 4) : 0; }
    uint64_t read_u64() {
        uint64_t low = read_u32();
        return low | (uint64_t(read_u32()) << 32);
    }

    // A NUL-terminated text; a text cut short by the end of the range is
    // returned as far as it goes (texts are read only up to their payload's
    // end) and moves the cursor to the end.
    TextSpan read_text() {
        TextSpan span{reinterpret_cast<const char*>(data + position), 0};
        if (failed) return TextSpan{"", 0};
        while (position + span.length < size && data[position + span.length] != 0) ++span.length;
        position += span.length;
        if (position < size) ++position;  // the NUL
        return span;
    }
};

inline ByteCursor make_cursor(const uint8_t* data, size_t size) { return ByteCursor{data, size, 0, false}; }

}  // namespace format
