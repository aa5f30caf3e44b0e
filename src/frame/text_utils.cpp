#include "frame/text_utils.h"

#include <windows.h>

#include "frame/heap.h"

namespace {

constexpr uint32_t kNotADigit = 0xff;  // above every base, so it ends any number

constexpr unsigned char kFirstNonAscii = 0x80;

bool is_ascii(char c) { return static_cast<unsigned char>(c) < kFirstNonAscii; }

// Every character of a text is compared against every variable name as the
// script's items are expanded, and a call into the system per character
// made that most of the time an item takes; ASCII is cased here as the
// system cases it. The one-character text lives on the caller's stack, so
// threads never share it.
char upper_case(char c) {
    if (is_ascii(c)) return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    char text[2] = {c, '\0'};
    CharUpperA(text);
    return text[0];
}

// No code page has an ASCII lead byte, so an ASCII character is one byte.
const char* next_character(const char* at) { return is_ascii(*at) ? at + (*at != '\0') : CharNextA(at); }

int searchable_length(const char* text, int limit) {
    int length = lstrlenA(text);
    return limit < 0 || limit > length ? length : limit;
}

bool matches_at(const char* at, const char* pattern, Case mode) {
    for (; *pattern; ++at, ++pattern) {
        if (!chars_equal(*at, *pattern, mode)) return false;
    }
    return true;
}

// The start of a match that begins in the last characters of the result (an
// inserted text's end) and runs on into the rest of the text, or -1.
int match_across_end(const GrowingText& result, const char* rest, const char* pattern,
                     int pattern_length, Case mode) {
    int start = result.length - pattern_length + 1;
    for (start = start < 0 ? 0 : start; start < result.length; ++start) {
        int matched = 0;
        for (int at = start; matched < pattern_length; ++at, ++matched) {
            char c = at < result.length ? result.text[at] : rest[at - result.length];
            if (!chars_equal(c, pattern[matched], mode)) break;
        }
        if (matched == pattern_length) return start;
    }
    return -1;
}

uint32_t accumulate_digits(const char* digits, uint32_t base) {
    uint32_t value = 0;
    for (; digit_value(*digits) < base; ++digits) value = value * base + digit_value(*digits);
    return value;
}

// Cuts the next comma-separated field off the text; the rest follows the comma,
// none once the text has run out.
char* cut_field(char* text, char** rest) {
    int comma = text ? find_character(text, ',', kWholeText, Case::sensitive) : -1;
    *rest = nullptr;
    if (comma >= 0) {
        text[comma] = '\0';
        *rest = text + comma + 1;
    }
    return text;
}

bool append_plain_fields(StrList& fields, char* text, int count) {
    for (int i = 0; i < count; ++i) {
        char* field = cut_field(text, &text);
        if (strlist_append(fields, field ? field : "") < 0) return false;
    }
    return true;
}

// Appends field 0 of the quoted form; rest receives where fields 1.. begin.
bool append_quoted_field(StrList& fields, char* text, char** rest) {
    *rest = nullptr;
    int open = find_character(text, '"', kWholeText, Case::sensitive);
    if (open < 0) return strlist_append(fields, "") >= 0;
    char* field = text + open + 1;
    int close = find_character(field, '"', kWholeText, Case::sensitive);
    if (close >= 0) {
        field[close] = '\0';
        char* after = field + close + 1;
        int comma = find_character(after, ',', kWholeText, Case::sensitive);
        if (comma >= 0) *rest = after + comma + 1;
    }
    return strlist_append(fields, field) >= 0;
}

}  // namespace

bool append_chars(GrowingText& result, const char* chars, int count) {
    if (result.length + count >= result.room) {
        int room = (result.length + count + 1) * 2;
        char* grown = static_cast<char*>(heap_resize(result.text, size_t(room)));
        if (!grown) return false;
        result.text = grown;
        result.room = room;
    }
    CopyMemory(result.text + result.length, chars, size_t(count));
    result.length += count;
    result.text[result.length] = '\0';
    return true;
}

char* copy_text(const char* text, int extra) {
    if (!text) return nullptr;
    int length = lstrlenA(text);
    char* copy = static_cast<char*>(heap_alloc(size_t(length + (extra > 0 ? extra : 0) + 1)));
    if (copy) CopyMemory(copy, text, size_t(length));
    return copy;
}

char* copy_text_part(const char* text, int length) {
    if (!text) return nullptr;
    char* copy = static_cast<char*>(heap_alloc(size_t(length + 1)));
    if (copy) CopyMemory(copy, text, size_t(length));
    return copy;
}

char* join_texts(const char* a, const char* b, const char* c, const char* d, const char* e) {
    const char* parts[] = {a, b, c, d, e};
    int size = 1;
    // Wine's lstrlenA faults on a null text and catches its own fault: a
    // signal and an unwinding for every part left out.
    for (const char* part : parts) size += part ? lstrlenA(part) : 0;
    char* result = static_cast<char*>(heap_alloc(size_t(size)));
    if (!result) return nullptr;
    char* end = result;
    for (const char* part : parts) end = append_text(end, part);
    return result;
}

char* append_text(char* end, const char* text) {
    *end = '\0';
    if (!text) return end;
    while ((*end = *text++) != '\0') ++end;
    return end;
}

bool chars_equal(char a, char b, Case mode) {
    return a == b || (mode == Case::insensitive && upper_case(a) == upper_case(b));
}

bool is_ascii_text(const char* text) {
    while (is_ascii(*text) && *text) ++text;
    return *text == '\0';
}

int compare_ascii_ignoring_case(const char* x, const char* y) {
    for (;; ++x, ++y) {
        int difference = upper_case(*x) - upper_case(*y);
        if (difference || !*x) return difference;
    }
}

// Candidates advance by whole characters, so that the trail byte of a
// double-byte character is never taken for a backslash or a comma.
int find_text(const char* text, const char* pattern, int limit, Case mode) {
    if (!text || !pattern || !*pattern) return -1;
    int last_start = searchable_length(text, limit) - lstrlenA(pattern);
    for (const char* at = text; at - text <= last_start; at = next_character(at)) {
        if (matches_at(at, pattern, mode)) return int(at - text);
    }
    return -1;
}

int find_character(const char* text, char character, int limit, Case mode) {
    if (!text) return -1;
    int end = searchable_length(text, limit);
    for (const char* at = text; at - text < end; at = next_character(at)) {
        if (chars_equal(*at, character, mode)) return int(at - text);
    }
    return -1;
}

int count_character(const char* text, char character) {
    int count = 0;
    for (; text && *text; ++text) count += *text == character;
    return count;
}

// Walks forward, as a backward walk cannot tell trail bytes from characters.
int find_last_character(const char* text, char character, int limit, Case mode) {
    if (!text) return -1;
    int end = searchable_length(text, limit);
    int last = -1;
    for (const char* at = text; at - text < end; at = next_character(at)) {
        if (chars_equal(*at, character, mode)) last = int(at - text);
    }
    return last;
}

int extract_span(const char* text, char delimiter, int limit, Case mode, char** span) {
    *span = nullptr;
    int first = find_character(text, delimiter, limit, mode);
    if (first < 0) return -1;
    int rest_limit = limit < 0 ? kWholeText : limit - first - 1;
    int second = find_character(text + first + 1, delimiter, rest_limit, mode);
    if (second < 0) return -1;
    *span = copy_text_part(text + first, second + 2);
    return *span ? first : -1;
}

// Each round searches again, as from the start, but only for a match that
// reaches past the last inserted replacement: every round then consumes at
// least one character of the original text, so the rounds end.
// After each replacement the search goes on from just before the inserted
// text's end, so that a match may begin in its last characters. The result
// grows at its end instead of being copied for every match, which keeps the
// work linear in the text however many matches there are.
char* replace_all(const char* text, const char* pattern, const char* replacement, Case mode) {
    if (!text || !pattern || !*pattern) return copy_text(text, 0);
    int pattern_length = lstrlenA(pattern);
    int replacement_length = lstrlenA(replacement);
    GrowingText result{};
    const char* rest = text;
    bool stored = append_chars(result, rest, 0);
    while (stored) {
        int start = match_across_end(result, rest, pattern, pattern_length, mode);
        if (start >= 0) {
            rest += pattern_length - (result.length - start);
            result.length = start;
        } else {
            const char* at = rest;
            while (*at && !matches_at(at, pattern, mode)) at = next_character(at);
            stored = append_chars(result, rest, int(at - rest));
            if (!*at) break;
            rest = at + pattern_length;
        }
        stored = stored && append_chars(result, replacement, replacement_length);
    }
    if (stored) return result.text;
    heap_free(result.text);
    return nullptr;
}

bool contains_any(const char* text, const StrList& list) {
    for (int i = 0; i < strlist_count(list); ++i) {
        if (find_text(text, strlist_get(list, i), kWholeText, Case::sensitive) >= 0) return true;
    }
    return false;
}

uint32_t digit_value(char c) {
    if (c >= '0' && c <= '9') return uint32_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint32_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint32_t(c - 'A' + 10);
    return kNotADigit;
}

namespace {

constexpr int kHexDigitBits = 4;
constexpr uint32_t kHexBase = 16;
constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// Two digits a byte, high first; a digit without a valid partner is the
// high half of a last byte.
uint32_t decode_hex_bytes(const char* text, uint8_t* bytes) {
    uint32_t size = 0;
    for (const char* p = text; digit_value(*p) < kHexBase; ++p) {
        uint8_t byte = uint8_t(digit_value(*p) << kHexDigitBits);
        uint32_t low = digit_value(p[1]);
        if (low < kHexBase) byte = uint8_t(byte | low);
        bytes[size++] = byte;
        if (low >= kHexBase) break;
        ++p;
    }
    return size;
}

char* encode_hex_bytes(const uint8_t* bytes, uint32_t size) {
    char* text = static_cast<char*>(heap_alloc(size * 2 + 1));
    for (uint32_t i = 0; text && i < size; ++i) {
        text[2 * i] = kHexDigits[bytes[i] >> kHexDigitBits];
        text[2 * i + 1] = kHexDigits[bytes[i] & (kHexBase - 1)];
    }
    return text;
}

int32_t parse_number(const char* text) {
    if (!text) return 0;
    bool leading_zero = text[0] == '0';
    if (leading_zero && (text[1] == 'x' || text[1] == 'X')) {
        return int32_t(accumulate_digits(text + 2, 16));
    }
    if (leading_zero && text[1] >= '0' && text[1] <= '7') {
        return int32_t(accumulate_digits(text + 1, 8));
    }
    if (text[0] == '-') return int32_t(0u - accumulate_digits(text + 1, 10));
    return int32_t(accumulate_digits(text, 10));
}

// A split that ran out of memory leaves no fields rather than shifted ones.
bool split_fields(StrList& fields, const char* text, bool quoted) {
    strlist_clear(fields);
    char* copy = copy_text(text ? text : "", 0);
    char* rest = copy;
    bool done = copy && (!quoted || append_quoted_field(fields, copy, &rest)) &&
                append_plain_fields(fields, rest, kFieldCount - (quoted ? 1 : 0));
    heap_free(copy);
    if (!done) strlist_clear(fields);
    return done;
}

const char* field_text(const StrList& fields, int index) {
    const char* text = strlist_get(fields, index);
    return text ? text : "";
}

int32_t number_field(const StrList& fields, int index, int32_t default_value) {
    const char* text = field_text(fields, index);
    return *text ? parse_number(text) : default_value;
}
