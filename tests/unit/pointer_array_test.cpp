/*
 * Tests the growable pointer array by storing small numbers as pointers and comparing the contents
 * with expected lists. The fixture gives each test a fresh array, and values() turns it back into
 * numbers. Sorting and searching share one comparison, since equal_tens calls by_tens.
 */
#include "frame/pointer_array.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "stub_fixture.h"

namespace {

// Items are small numbers stored as pointers; none is 0.
void* item(int value) { return reinterpret_cast<void*>(intptr_t(value)); }
// An empty slot holds null and reads as 0, which is why no item may be 0.
int value(void* item) { return int(intptr_t(item)); }

class PointerArrayTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        array = array_create();
        ASSERT_NE(array, nullptr);
    }
    void TearDown() override {
        array_destroy(array);
        StartedStubTest::TearDown();
    }
    std::vector<int> values() const {
        std::vector<int> result;
        for (int i = 0; i < array_count(array); ++i) result.push_back(value(array_get(array, i)));
        return result;
    }
    PointerArray* array = nullptr;
};

// The steps share one array, so each starts from the list the step before it left. An insert past
// the end appends (0x7fffffff with one item gives index 1), while a set past the end grows the
// array with null slots: index 5 on three items leaves 3 and 4 empty. Index -1 changes nothing.
TEST_F(PointerArrayTest, InsertSetAndRemoveKeepEveryOtherItemInPlace) {
    struct Step {
        char what;  // insert, set or remove
        int index;
        int value;
        int result;  // the index inserted at, whether set, or the removed value
        std::vector<int> after;
    } steps[] = {
        {'i', 0, 1, 0, {1}},
        {'i', 0x7fffffff, 3, 1, {1, 3}},
        {'i', 1, 2, 1, {1, 2, 3}},
        {'i', -1, 9, -1, {1, 2, 3}},
        {'s', 5, 6, 1, {1, 2, 3, 0, 0, 6}},
        {'s', 0, 4, 1, {4, 2, 3, 0, 0, 6}},
        {'s', -1, 9, 0, {4, 2, 3, 0, 0, 6}},
        {'r', 1, 0, 2, {4, 3, 0, 0, 6}},
        {'r', 4, 0, 6, {4, 3, 0, 0}},
        {'r', 4, 0, 0, {4, 3, 0, 0}},
        {'r', -1, 0, 0, {4, 3, 0, 0}},
        // A slot freed at the end is empty when the array grows over it again.
        {'s', 5, 7, 1, {4, 3, 0, 0, 0, 7}},
    };
    for (const Step& s : steps) {
        int result = 0;
        if (s.what == 'i') result = array_insert(array, s.index, item(s.value));
        if (s.what == 's') result = array_set(array, s.index, item(s.value));
        if (s.what == 'r') result = value(array_remove(array, s.index));
        EXPECT_EQ(result, s.result) << s.what << " at " << s.index;
        EXPECT_EQ(values(), s.after) << s.what << " at " << s.index;
    }
    EXPECT_EQ(array_get(array, -1), nullptr);
    EXPECT_EQ(array_get(array, array_count(array)), nullptr);
    // A cleared array can be used again without its former items showing through: slots 0 and 1
    // held 4 and 3 and must now read 0.
    array_clear(array);
    EXPECT_EQ(array_count(array), 0);
    EXPECT_TRUE(array_set(array, 2, item(5)));
    EXPECT_EQ(values(), (std::vector<int>{0, 0, 5}));
}

TEST_F(PointerArrayTest, GrowsToManyItemsAtEitherEnd) {
    constexpr int kItems = 5000;
    // Odd numbers go to the front and even ones to the end, so the array runs 4999, 4997 down to
    // 1, then 2, 4 up to 5000; the halves meet at indexes 2499 and 2500.
    for (int i = 1; i <= kItems; ++i) array_insert(array, i % 2 ? 0 : 0x7fffffff, item(i));
    ASSERT_EQ(array_count(array), kItems);
    EXPECT_EQ(value(array_get(array, 0)), kItems - 1);
    EXPECT_EQ(value(array_get(array, kItems / 2 - 1)), 1);
    EXPECT_EQ(value(array_get(array, kItems / 2)), 2);
    EXPECT_EQ(value(array_get(array, kItems - 1)), kItems);
}

// Compares the tens only, so that items of equal tens show whether their
// order was kept.
int by_tens(void* a, void* b, LPARAM direction) { return int(direction) * (value(a) / 10 - value(b) / 10); }

TEST_F(PointerArrayTest, SortIsStableAndAgreesWithTheStandardOne) {
    std::mt19937 random(7);
    for (int size : {0, 1, 2, 3, 10, 57, 300}) {
        for (LPARAM direction : {1, -1}) {
            std::vector<int> expected;
            array_clear(array);
            for (int i = 0; i < size; ++i) {
                // The units follow the order of insertion, so that equal tens which changed places
                // show up. The smallest value is 1, never the empty 0.
                expected.push_back(int(random() % 8) * 10 + i % 10 + 1);
                array_insert(array, 0x7fffffff, item(expected.back()));
            }
            // With direction -1 equal tens must still keep their order, so the expected list is
            // not simply the ascending one reversed.
            std::stable_sort(expected.begin(), expected.end(), [direction](int a, int b) {
                return by_tens(item(a), item(b), direction) < 0;
            });
            array_sort(array, by_tens, direction);
            EXPECT_EQ(values(), expected) << size << " items, direction " << direction;
        }
    }
}

// The tests pass 0 as the extra argument; taken as the direction, it would turn each difference
// into 0 and match every item, hence the fixed 1.
int equal_tens(void* sought, void* item, LPARAM) { return by_tens(sought, item, 1); }

TEST_F(PointerArrayTest, FindGivesTheFirstMatchFromTheStart) {
    for (int v : {11, 25, 17, 23}) array_insert(array, 0x7fffffff, item(v));
    EXPECT_EQ(array_find(array, item(10), 0, equal_tens, 0), 0);
    // The result counts from the array's start, not from the search's: sought from index 1, the
    // tens of 10 skip 11 and match 17 at index 2.
    EXPECT_EQ(array_find(array, item(10), 1, equal_tens, 0), 2);
    EXPECT_EQ(array_find(array, item(20), 2, equal_tens, 0), 3);
    EXPECT_EQ(array_find(array, item(10), 3, equal_tens, 0), -1);
    EXPECT_EQ(array_find(array, item(30), 0, equal_tens, 0), -1);
}

}  // namespace
