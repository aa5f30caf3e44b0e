/*
 * Checks the strlist functions on one list that the fixture creates once the stub has started and
 * destroys before the stub shuts down. Tests load it slot by slot or through fill(), then read it
 * back with strlist_get() or, as one comparable vector, with texts(). Empty slots recur in the
 * cases: they count as slots, read back as null, add nothing to a join and come first in an
 * ascending text sort. The sort table refills the shared list for each row, while the join and
 * find tables fill it once and only read it.
 */
#include "frame/strlist.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/installer_state.h"
#include "heap_text.h"
#include "stub_fixture.h"

namespace {

class StrListTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(strlist_create(list));
    }
    void TearDown() override {
        // The list goes before the state it was created under. A test may have destroyed it
        // already, which a second destroy tolerates.
        strlist_destroy(list);
        StartedStubTest::TearDown();
    }
    // Clearing first makes the indices start at 0 again for each row of a table; a null entry
    // becomes an empty slot.
    void fill(const std::vector<const char*>& texts) {
        strlist_clear(list);
        for (const char* text : texts) strlist_append(list, text);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (int i = 0; i < strlist_count(list); ++i) {
            const char* text = strlist_get(list, i);
            result.push_back(text ? text : "<none>");
        }
        return result;
    }
    StrList list{};
};

TEST_F(StrListTest, AppendKeepsACopyAndNoneMakesAnEmptySlot) {
    char text[] = "first";
    EXPECT_EQ(strlist_append(list, text), 0);
    EXPECT_EQ(strlist_append(list, nullptr), 1);
    // Changing the caller's buffer must not reach slot 0, which still reads "first".
    text[0] = 'X';
    EXPECT_STREQ(strlist_get(list, 0), "first");
    EXPECT_EQ(strlist_get(list, 1), nullptr);
    EXPECT_EQ(strlist_count(list), 2);
}

TEST_F(StrListTest, GetOutsideTheSlotsIsNone) {
    strlist_append(list, "a");
    // With one slot, index 1 is the first one past the end.
    EXPECT_EQ(strlist_get(list, 1), nullptr);
    EXPECT_EQ(strlist_get(list, -1), nullptr);
}

TEST_F(StrListTest, SetBeyondTheEndGrowsWithEmptySlots) {
    EXPECT_TRUE(strlist_set(list, 97, "last"));
    EXPECT_EQ(strlist_count(list), 98);
    for (int i = 0; i < 97; ++i) EXPECT_EQ(strlist_get(list, i), nullptr) << i;
    EXPECT_STREQ(strlist_get(list, 97), "last");
    EXPECT_TRUE(strlist_set(list, 97, "again"));
    EXPECT_STREQ(strlist_get(list, 97), "again");
}

TEST_F(StrListTest, RemoveMovesLaterSlotsDownAndReportsEmptySlots) {
    strlist_append(list, "a");
    strlist_append(list, nullptr);
    strlist_append(list, "c");
    // The result tells whether the slot held text, not whether a slot went away: empty slot 1 is
    // removed, "c" moves from 2 to 1, and the call still returns false.
    EXPECT_FALSE(strlist_remove(list, 1));
    EXPECT_STREQ(strlist_get(list, 1), "c");
    EXPECT_TRUE(strlist_remove(list, 0));
    EXPECT_EQ(strlist_count(list), 1);
    EXPECT_FALSE(strlist_remove(list, 5));
}

TEST_F(StrListTest, ClearKeepsTheListUsable) {
    strlist_append(list, "a");
    strlist_clear(list);
    EXPECT_EQ(strlist_count(list), 0);
    EXPECT_EQ(strlist_append(list, "b"), 0);
}

TEST_F(StrListTest, DestroyIsHarmlessTwiceAndOnANeverCreatedList) {
    StrList never{};
    strlist_destroy(never);
    strlist_destroy(list);
    strlist_destroy(list);
    EXPECT_EQ(list.array, nullptr);
    // Appending to a destroyed list fails with -1 instead of creating it anew.
    EXPECT_EQ(strlist_append(list, "x"), -1);
}

TEST_F(StrListTest, JoinEndsEverySlotWithABackslashAndSkipsEmptySlots) {
    fill({"C:", nullptr, "dir", "sub"});
    // last_index is inclusive: 2 takes "C:\", nothing for empty slot 1, then "dir\" and the tail.
    // An index past the end, such as 99, takes all slots; -1 takes none and leaves just the tail.
    struct Case {
        int last_index;
        const char* tail;
        const char* joined;
    } cases[] = {
        {2, "file.txt", "C:\\dir\\file.txt"},
        {3, nullptr, "C:\\dir\\sub\\"},
        {99, "x", "C:\\dir\\sub\\x"},
        {0, "", "C:\\"},
        {-1, "tail", "tail"},
        {-1, nullptr, ""},
    };
    for (const Case& c : cases) {
        char* joined = strlist_join(list, c.last_index, c.tail);
        ASSERT_NE(joined, nullptr) << c.last_index;
        // The block is exactly the text plus its terminator: 16 bytes for the 15 characters of the
        // first row.
        EXPECT_EQ(HeapSize(g_state.heap, 0, joined), std::string(c.joined).size() + 1) << c.joined;
        EXPECT_EQ(take_text(joined), c.joined);
    }
}

TEST_F(StrListTest, SortOrdersByTextOrLengthAndReverses) {
    // Options 0 give the order by length, as the last row shows. With case compared, lower case
    // precedes upper case within a letter, so "A" still comes before "b".
    struct Case {
        int options;
        std::vector<const char*> before;
        std::vector<std::string> after;
    } cases[] = {
        // The system's comparison, not byte order: lower-case "alpha" first.
        {kSortByText,
         {"delta", "Bravo", "alpha", "Charlie"},
         {"alpha", "Bravo", "Charlie", "delta"}},
        {kSortByText | kSortDescending,
         {"Bravo", "delta", "alpha", "Charlie"},
         {"delta", "Charlie", "Bravo", "alpha"}},
        {kSortByText | kCompareCaseSensitive, {"B", "a", "b", "A"}, {"a", "A", "b", "B"}},
        {kSortByText, {"b", nullptr, "a"}, {"<none>", "a", "b"}},
        {kSortByLength, {"ccc", "a", "dddd", "bb"}, {"a", "bb", "ccc", "dddd"}},
        {kSortByLength | kSortDescending, {"bb", "ccc", "a"}, {"ccc", "bb", "a"}},
        {0, {"ccc", "a", "bb"}, {"a", "bb", "ccc"}},
    };
    for (const Case& c : cases) {
        fill(c.before);
        strlist_sort(list, c.options);
        EXPECT_EQ(texts(), c.after) << "options " << c.options;
    }
}

TEST_F(StrListTest, FindSearchesFromTheStartIndexOn) {
    fill({"a", "B", "a", nullptr});
    // The start index is itself searched: from 1, "a" is found at 2. A negative start acts as 0
    // and one past the end finds nothing. Null text does not match the empty slot 3.
    struct Case {
        const char* text;
        int start;
        int options;
        int found;
    } cases[] = {
        {"a", 0, 0, 0},
        {"a", 1, 0, 2},
        {"A", 3, 0, -1},
        {"b", 0, 0, 1},
        {"b", 0, kCompareCaseSensitive, -1},
        {"B", 0, kCompareCaseSensitive, 1},
        {"a", 10, 0, -1},
        {"a", -5, 0, 0},
        {"x", 0, 0, -1},
        {nullptr, 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strlist_find(list, c.text, c.start, c.options), c.found)
            << (c.text ? c.text : "<none>") << " from " << c.start << " options " << c.options;
    }
}

}  // namespace
