/*
 * Splits texts into the shared field list and compares all its slots with an expected list. The
 * plain form cuts at each comma; the quoted form takes a quoted text first and then the fields
 * after the next comma. The fixture's split helper runs split_fields and copies the list out, and
 * the fields helper pads the expected values to the same length.
 */
#include <string>
#include <vector>

#include "frame/installer_state.h"
#include "frame/text_utils.h"
#include "stub_fixture.h"

namespace {

using Fields = std::vector<std::string>;

class SplitFieldsTest : public StartedStubTest {
protected:
    // The field list after a split, every slot checked to hold a text.
    Fields split(const char* text, bool quoted) {
        EXPECT_TRUE(split_fields(g_state.fields, text, quoted)) << text;
        Fields result;
        for (int i = 0; i < strlist_count(g_state.fields); ++i) {
            const char* field = strlist_get(g_state.fields, i);
            EXPECT_NE(field, nullptr) << text << " field " << i;
            // An empty slot is turned into a visible marker, because building a string from null
            // is undefined.
            result.push_back(field ? field : "<none>");
        }
        return result;
    }
};

// The given leading fields, padded with empty ones to fifteen.
Fields fields(Fields leading) {
    // resize adds empty strings at the end, so a short list stands for a result whose remaining
    // fields are empty.
    leading.resize(kFieldCount);
    return leading;
}

TEST_F(SplitFieldsTest, PlainFormGivesFifteenFieldsBetweenCommas) {
    // Blanks and quotes belong to the field in this form. The last row has seventeen parts, and 15
    // and 16 are dropped, not joined to the final field.
    struct Row {
        const char* text;
        Fields expected;
    } cases[] = {
        {"", fields({})},
        {"a,b,,d", fields({"a", "b", "", "d"})},
        {" a , b ", fields({" a ", " b "})},
        {"a,", fields({"a", ""})},
        {"\"q\",x", fields({"\"q\"", "x"})},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14",
         fields({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"})},
        {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
         fields({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"})},
    };
    for (const Row& c : cases) EXPECT_EQ(split(c.text, false), c.expected) << c.text;
}

TEST_F(SplitFieldsTest, QuotedFormTakesTheQuotedTextThenTheFieldsAfterTheNextComma) {
    // What lies between the closing quote and the next comma is skipped, so "t"1,2 gives t and 2
    // and loses the 1. Without any quote all fields are empty, and without a closing quote the
    // text runs to the end.
    struct Row {
        const char* text;
        Fields expected;
    } cases[] = {
        {"no quote, here", fields({})},
        {"\"Hello, world\",Arial,12", fields({"Hello, world", "Arial", "12"})},
        {"x\"Title\" ignored ,1,2", fields({"Title", "1", "2"})},
        {"\"t\"1,2", fields({"t", "2"})},
        {"\"t\" no comma", fields({"t"})},
        {"\"open, to the end", fields({"open, to the end"})},
        {"\"\",a", fields({"", "a"})},
        {"\"t\",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15",
         fields({"t", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"})},
    };
    for (const Row& c : cases) EXPECT_EQ(split(c.text, true), c.expected) << c.text;
}

TEST_F(SplitFieldsTest, ANewSplitLeavesNothingOfTheLastOne) {
    // Fills every slot first, so anything left over would show in the shorter splits that follow.
    // A null text counts as empty.
    split("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", false);
    EXPECT_EQ(split("a", false), fields({"a"}));
    EXPECT_EQ(split(nullptr, false), fields({}));
}

}  // namespace
