// Text operations over NUL-terminated 8-bit texts in the ANSI code page.
// Every new text comes from the private heap, zero-filled, and belongs to the
// caller; none comes back when the heap cannot supply it. Positions are byte
// offsets into the text, -1 when there is none.
#pragma once
#include <stdint.h>

#include "frame/strlist.h"

constexpr int kWholeText = -1;  // a search limit that means the whole text
constexpr int kFieldCount = 15;

// Case-insensitive comparison goes through the system's upper-case mapping.
enum class Case { sensitive, insensitive };

// A copy with room for extra more characters; none gives none.
char* copy_text(const char* text, int extra);
// A copy of the first length bytes of the text.
char* copy_text_part(const char* text, int length);
// The given texts in order, none skipped.
char* join_texts(const char* a, const char* b, const char* c = nullptr, const char* d = nullptr,
                 const char* e = nullptr);
// Writes the text (none: nothing) at end and returns the end of what it wrote.
char* append_text(char* end, const char* text);

// A text that grows at its end, its room doubled as needed, terminated once
// anything was appended; none before.
struct GrowingText {
    char* text;
    int length;
    int room;
};
// False, with the text as it was, when the heap cannot supply the room.
bool append_chars(GrowingText& result, const char* chars, int count);

bool chars_equal(char a, char b, Case mode);
// Whether every character of the text is ASCII.
bool is_ascii_text(const char* text);
// Two texts of ASCII alone compared without case, as the system cases ASCII:
// less than, equal to or greater than 0. The system's comparison costs about
// 4.5 microseconds a call under Wine.
int compare_ascii_ignoring_case(const char* x, const char* y);
// The first occurrence lying wholly within the first limit characters; none for
// an empty pattern.
int find_text(const char* text, const char* pattern, int limit, Case mode);
int find_character(const char* text, char character, int limit, Case mode);
int find_last_character(const char* text, char character, int limit, Case mode);
// How many bytes of the text (none: 0) are the character.
int count_character(const char* text, char character);
// Finds the first delimiter and the next one after it (both within the limit);
// span receives a copy from the first through the second and the result is the
// first's position. Otherwise -1 and span none.
int extract_span(const char* text, char delimiter, int limit, Case mode, char** span);
// Replaces every occurrence of the pattern, including one that the replacement
// forms together with the text after it. A match must reach past the last
// inserted replacement, so a replacement holding the pattern cannot make the
// replacing run forever.
char* replace_all(const char* text, const char* pattern, const char* replacement, Case mode);
// Whether some entry of the list occurs in the text (case-sensitive).
bool contains_any(const char* text, const StrList& list);

// "0x" hexadecimal, a leading "0" octal, else an optional "-" and decimal;
// stops at the first other character, wraps in 32 bits.
int32_t parse_number(const char* text);
// The value of a digit up to base 16, letters in either case; for any other
// character a value above every base.
uint32_t digit_value(char c);
// Bytes from hexadecimal digits, two a byte, high first, either letter case:
// up to the first character that is not a digit; a digit without a valid
// partner gives a last byte with 0 as its low half. bytes has room for half
// the text's length, rounded up; the number of bytes decoded.
uint32_t decode_hex_bytes(const char* text, uint8_t* bytes);
// Two capital hexadecimal digits a byte, high first; a new text, or none.
char* encode_hex_bytes(const uint8_t* bytes, uint32_t size);

// Fills the list with exactly kFieldCount fields of the comma-separated text
// (missing ones empty, the rest dropped). The quoted form takes field 0 from
// between the first two double quotes and fields 1.. from after the next comma.
// The main thread splits into the installer state's field list; a worker
// thread keeps a field list of its own, so that a split on one thread never
// changes the fields another is reading. False when memory ran out.
bool split_fields(StrList& fields, const char* text, bool quoted);
// A field of a split list; an empty text for a missing one.
const char* field_text(const StrList& fields, int index);
// A field by the number rule; the default for an empty or missing field.
int32_t number_field(const StrList& fields, int index, int32_t default_value);
