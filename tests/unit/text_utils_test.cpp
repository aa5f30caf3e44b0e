/*
 * Runs the text helpers over tables of inputs and expected results, on the started stub state
 * whose heap holds the copies they return. Results that are new text are compared through
 * take_text() or released with heap_free(). Searches report an index, or -1 when nothing is found,
 * and the tables include null and empty input. A limit counts characters from the start of the
 * text, and kWholeText searches it to its end.
 */
#include "frame/text_utils.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/heap.h"
#include "frame/installer_state.h"
#include "heap_text.h"
#include "stub_fixture.h"

namespace {

using TextUtilsTest = StartedStubTest;

// Failure messages go through this because some rows hold null, which can neither be streamed as
// text nor made into a std::string.
const char* printable(const char* text) { return text ? text : "<none>"; }

TEST_F(TextUtilsTest, CopyLeavesRoomForExtraCharactersAndJoinSkipsNone) {
    char* copy = copy_text("abc", 5);
    ASSERT_NE(copy, nullptr);
    // Three characters, the terminator and five extra make 9 bytes.
    EXPECT_EQ(HeapSize(g_state.heap, 0, copy), 9u);
    // The explicit length compares the zeroed spare bytes too; without it both strings would end
    // at the first zero.
    EXPECT_EQ(std::string(copy, 9), std::string("abc\0\0\0\0\0\0", 9));
    heap_free(copy);
    EXPECT_EQ(copy_text(nullptr, 5), nullptr);
    EXPECT_EQ(take_text(copy_text_part("abcdef", 3)), "abc");

    EXPECT_EQ(take_text(join_texts("a", nullptr, "b", "", "c")), "abc");
    // Joining nothing but null gives an empty text, whereas copying null gives null.
    EXPECT_EQ(take_text(join_texts(nullptr, nullptr)), "");
}

TEST_F(TextUtilsTest, FindTextLiesWhollyWithinTheLimit) {
    // A match must end within the limit: "abc" in "xabc" spans indices 1 to 3, so limit 4 finds it
    // and limit 3 does not. A limit longer than the text changes nothing, and an empty pattern is
    // not found anywhere.
    struct Row {
        const char* text;
        const char* pattern;
        int limit;
        Case mode;
        int found;
    } cases[] = {
        {"hello", "ll", kWholeText, Case::sensitive, 2},
        {"hello", "LL", kWholeText, Case::sensitive, -1},
        {"hello", "LL", kWholeText, Case::insensitive, 2},
        {"ab", "abc", kWholeText, Case::sensitive, -1},
        {"abcabc", "abc", 3, Case::sensitive, 0},
        {"xabc", "abc", 3, Case::sensitive, -1},
        {"xabc", "abc", 4, Case::sensitive, 1},
        {"abc", "c", 100, Case::sensitive, 2},
        {"abc", "", kWholeText, Case::sensitive, -1},
        {nullptr, "a", kWholeText, Case::sensitive, -1},
        {"abc", nullptr, kWholeText, Case::sensitive, -1},
        // The system's upper-case mapping of the code page, not only ASCII.
        {"caf\xe9!", "CAF\xc9", kWholeText, Case::insensitive, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_text(c.text, c.pattern, c.limit, c.mode), c.found)
            << printable(c.text) << " / " << printable(c.pattern) << " limit " << c.limit;
    }
}

TEST_F(TextUtilsTest, FindCharacterAndLastCharacterStayWithinTheLimit) {
    // Limit 4 covers indices 0 to 3 and so includes the comma at 3; limit 3 leaves 1 as both first
    // and last. Limit 0 looks at nothing.
    struct Row {
        const char* text;
        char character;
        int limit;
        Case mode;
        int first;
        int last;
    } cases[] = {
        {"a,b,c", ',', kWholeText, Case::sensitive, 1, 3},
        {"a,b,c", ',', 4, Case::sensitive, 1, 3},
        {"a,b,c", ',', 3, Case::sensitive, 1, 1},
        {"a,b,c", ',', 1, Case::sensitive, -1, -1},
        {"a,b,c", ',', 0, Case::sensitive, -1, -1},
        {"aBcb", 'b', kWholeText, Case::sensitive, 3, 3},
        {"aBcb", 'b', kWholeText, Case::insensitive, 1, 3},
        {"", 'a', kWholeText, Case::sensitive, -1, -1},
        {nullptr, 'a', kWholeText, Case::sensitive, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(printable(c.text)) + " limit " + std::to_string(c.limit));
        EXPECT_EQ(find_character(c.text, c.character, c.limit, c.mode), c.first);
        EXPECT_EQ(find_last_character(c.text, c.character, c.limit, c.mode), c.last);
    }
}

TEST_F(TextUtilsTest, ExtractSpanCopiesFromTheFirstDelimiterThroughTheSecond) {
    // The closing delimiter must lie within the limit as well: in "%a%" it sits at index 2, so
    // limit 3 succeeds and limit 2 fails. Two adjacent delimiters form a valid span.
    struct Row {
        const char* text;
        int limit;
        int found;
        const char* span;
    } cases[] = {
        {"say %Name% now %x%", kWholeText, 4, "%Name%"},
        {"%%", kWholeText, 0, "%%"},
        {"%a%", 3, 0, "%a%"},
        {"%a%", 2, -1, nullptr},
        {"one % only", kWholeText, -1, nullptr},
        {"none", kWholeText, -1, nullptr},
    };
    for (const auto& c : cases) {
        // Starting from a non-null value proves that a failed search sets the pointer to null
        // itself; otherwise this value would reach take_text().
        char* span = reinterpret_cast<char*>(1);
        EXPECT_EQ(extract_span(c.text, '%', c.limit, Case::sensitive, &span), c.found) << c.text;
        auto expected = c.span ? std::optional<std::string>(c.span) : std::nullopt;
        EXPECT_EQ(take_text(span), expected) << c.text;
    }
}

// Registry data and kept values: two digits a byte, high first; decoding
// stops at the first character that is not a digit.
TEST_F(TextUtilsTest, HexBytesDecodeAsWrittenAndEncodeBack) {
    // A lone last digit is the high half of its byte: "0a1" gives 0x0A and 0x10, which encode back
    // as "0A10". Encoding writes upper case.
    const struct {
        const char* text;
        std::vector<uint8_t> bytes;
        const char* encoded;
    } cases[] = {
        {"0a1B", {0x0A, 0x1B}, "0A1B"}, {"0a1", {0x0A, 0x10}, "0A10"}, {"0aZZ", {0x0A}, "0A"},
        {"", {}, ""},                   {"ff00", {0xFF, 0x00}, "FF00"},
    };
    for (const auto& c : cases) {
        // Room for 16 digits; a longer row would need a larger buffer.
        uint8_t bytes[8] = {};
        uint32_t size = decode_hex_bytes(c.text, bytes);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), c.bytes) << c.text;
        char* encoded = encode_hex_bytes(bytes, size);
        // Size 0 must give an empty text, not null.
        EXPECT_STREQ(encoded, c.encoded) << c.text;
        heap_free(encoded);
    }
}

TEST_F(TextUtilsTest, ReplaceAllReplacesEveryOccurrenceAndEnds) {
    // Text formed by a replacement can match again: "aabcc" becomes "abc" and then "b". A
    // replacement that holds the pattern is not searched again, so "abab" yields two copies of
    // "abab". In the last row the text goes to "A%%A%" and then "A%A%%A", which still holds the
    // pattern, yet the work ends there. A null replacement deletes the match; an empty pattern
    // leaves the text as it was.
    struct Row {
        const char* text;
        const char* pattern;
        const char* replacement;
        Case mode;
        const char* result;
    } cases[] = {
        {"a-b-c", "-", "+", Case::sensitive, "a+b+c"},
        {"Path %installpath%\\x", "%InstallPath%", "C:\\P", Case::insensitive, "Path C:\\P\\x"},
        {"aXa", "x", "y", Case::sensitive, "aXa"},
        {"aXa", "x", "y", Case::insensitive, "aya"},
        {"abc", "", "z", Case::sensitive, "abc"},
        {"abc", "b", nullptr, Case::sensitive, "ac"},
        {"", "a", "b", Case::sensitive, ""},
        // The inserted "%" and the "A%" after it form the pattern again.
        {"%A%A%", "%A%", "%", Case::sensitive, "%"},
        // A match that begins before the inserted text and reaches past it.
        {"aabcc", "abc", "b", Case::sensitive, "b"},
        // Replacements holding the pattern, or re-forming it without end.
        {"%A%", "%A%", "x%a%y", Case::insensitive, "x%a%y"},
        {"%A% and %A%", "%A%", "[%A%]", Case::sensitive, "[%A%] and [%A%]"},
        {"abab", "ab", "abab", Case::sensitive, "abababab"},
        {"%A%%", "%A%", "A%%A", Case::sensitive, "A%A%%A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take_text(replace_all(c.text, c.pattern, c.replacement, c.mode)), c.result)
            << c.text << " / " << c.pattern << " / " << printable(c.replacement);
    }
    EXPECT_EQ(replace_all(nullptr, "a", "b", Case::sensitive), nullptr);
}

TEST_F(TextUtilsTest, ContainsAnyLooksForEveryEntryCaseSensitively) {
    StrList list{};
    ASSERT_TRUE(strlist_create(list));
    EXPECT_FALSE(contains_any("anything", list));
    strlist_append(list, "foo");
    strlist_append(list, nullptr);
    // An empty entry must not count as contained in everything: "xbary" has to give false with
    // this one in the list.
    strlist_append(list, "");
    strlist_append(list, "Bar");
    EXPECT_TRUE(contains_any("xfooy", list));
    EXPECT_TRUE(contains_any("xBary", list));
    EXPECT_FALSE(contains_any("xbary", list));
    EXPECT_FALSE(contains_any("", list));
    EXPECT_FALSE(contains_any(nullptr, list));
    strlist_destroy(list);
}

TEST_F(TextUtilsTest, ParseNumberReadsHexOctalAndDecimalUpToTheFirstOtherCharacter) {
    // A leading 0 selects octal, so "0129" reads 012, stops at the 9 and gives 10, while "08"
    // gives 8. After a minus the digits are decimal: "-017" is -17, and "-0x10" stops at the x
    // with 0. Values wrap to 32 bits, so 4294967297 gives 1. A plus sign or a leading space ends
    // the number before it starts.
    struct Row {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0x1F", 31},       {"0Xff", 255},     {"0x", 0},          {"0xg", 0},
        {"0x10z", 16},      {"-0x10", 0},      {"0x80000000", INT32_MIN},
        {"017", 15},        {"0129", 10},      {"08", 8},          {"0", 0},
        {"-12", -12},       {"-017", -17},     {"12ab", 12},       {"-", 0},
        {"", 0},            {"+5", 0},         {" 5", 0},          {"4294967295", -1},
        {"4294967297", 1},  {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << printable(c.text);
}

}  // namespace
