/*
 * Runs a table of UTF-8 strings through to_code_page with the Western code page and checks either
 * the exact bytes that come out or the text of the refusal. Strings that convert are also sent
 * back through from_code_page, so the two directions must agree.
 */
#include "code_page.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* utf8;
    const char* expected;  // nullptr: refused
    const char* named;     // what the refusal names
};

TEST(CodePageTest, ConvertsWhatTheWesternCodePageHoldsAndNamesWhatItCannot) {
    const Case cases[] = {
        {"Setup", "Setup", ""},
        {"M\xc3\xbcnchen", "M\xfc" "nchen", ""},                // ü in Latin-1's range
        {"5 \xe2\x82\xac", "5 \x80", ""},                      // € in 0x80..0x9f
        {"\xe2\x80\x9cQ\xe2\x80\x9d", "\x93Q\x94", ""},         // curly quotes
        {"Snow \xe2\x98\x83", nullptr, "U+2603"},               // not in 1252
        {"\xe4\xb8\xad", nullptr, "U+4E2D"},
        {"bad \xc3", nullptr, "not UTF-8"},                     // cut sequence
        {"bad \x80", nullptr, "not UTF-8"},                     // lone continuation
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with an empty refusal text and cannot
        // pass on what an earlier case left behind.
        std::string bad;
        std::optional<std::string> text = build::to_code_page(c.utf8, build::kWesternCodePage, bad);
        if (c.expected) {
            ASSERT_TRUE(text) << c.utf8 << ": " << bad;
            EXPECT_EQ(*text, c.expected);
            EXPECT_EQ(build::from_code_page(*text, build::kWesternCodePage), c.utf8);
        } else {
            EXPECT_FALSE(text) << c.utf8;
            EXPECT_NE(bad.find(c.named), std::string::npos) << bad;
        }
    }
}

}  // namespace
