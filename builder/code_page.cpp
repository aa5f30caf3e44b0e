/*
 * Converts text between UTF-8 and code page 1252, one character at a time. On the way in,
 * next_code_point decodes a character and western_byte looks for its single byte; the first
 * failure ends the conversion and is described in `bad`. On the way back each byte becomes a code
 * point again and is written as UTF-8. Both directions share one table for 0x80 to 0x9f.
 */
#include "code_page.h"

#include <cstdint>
#include <cstdio>

namespace build {

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9f; 0 marks the five
// unassigned bytes there.
constexpr char32_t kWestern80To9F[32] = {
    0x20ac, 0, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017d, 0,
    0, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0, 0x017e, 0x0178,
};

// Outside the table's range the byte equals the code point. Inside it the index gives the byte:
// U+20AC is entry 0 and becomes 0x80.
std::optional<uint8_t> western_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xa0 && c <= 0xff)) return uint8_t(c);
    for (int i = 0; i < 32; ++i) {
        if (kWestern80To9F[i] == c && c != 0) return uint8_t(0x80 + i);
    }
    return std::nullopt;
}

std::string describe(char32_t c, const std::string& utf8) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
    return std::string(name) + " '" + utf8 + "'";
}

// Three bytes are enough here, since no table entry or byte value reaches 0x10000.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
}

}  // namespace

// One code point from UTF-8 at position i, or none on a malformed sequence.
std::optional<char32_t> next_code_point(const std::string& s, size_t& i) {
    const uint8_t lead = uint8_t(s[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // Also refuses a sequence cut off by the end of the text. The position moves only on success.
    if (extra < 0 || i + extra >= s.size()) return std::nullopt;
    // For C3 A9, the mask 0x1f leaves 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t next = uint8_t(s[i + k]);
        if ((next & 0xc0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3f);
    }
    i += extra + 1;
    return c;
}

bool code_page_supported(unsigned code_page) { return code_page == kWesternCodePage; }

std::optional<std::string> to_code_page(const std::string& utf8, unsigned code_page, std::string& bad) {
    if (!code_page_supported(code_page)) {
        bad = "code page " + std::to_string(code_page) + " (supported: 1252)";
        return std::nullopt;
    }
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        std::optional<char32_t> c = next_code_point(utf8, i);
        if (!c) {
            bad = "a byte that is not UTF-8";
            return std::nullopt;
        }
        std::optional<uint8_t> byte = western_byte(*c);
        // Zero does have a byte, but it would end a zero-terminated text early.
        if (!byte || *c == 0) {
            bad = describe(*c, utf8.substr(start, i - start));
            return std::nullopt;
        }
        out += char(*byte);
    }
    return out;
}

std::string from_code_page(const std::string& text, unsigned) {
    std::string out;
    for (unsigned char b : text) {
        // An unassigned byte such as 0x81 keeps its own value as the code point.
        char32_t c = b >= 0x80 && b < 0xa0 && kWestern80To9F[b - 0x80] ? kWestern80To9F[b - 0x80] : b;
        append_utf8(out, c);
    }
    return out;
}

}  // namespace build
