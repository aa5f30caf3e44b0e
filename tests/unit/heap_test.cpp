/*
 * Pins down the heap helpers: growing a block keeps its bytes and zeroes the added ones, size zero
 * yields null, and copying a text keeps null apart from empty.
 */
#include <cstring>

#include "frame/heap.h"
#include "stub_fixture.h"

namespace {

class HeapTest : public StartedStubTest {};

TEST_F(HeapTest, ResizeKeepsTheContentAndZeroesNewBytes) {
    char* block = static_cast<char*>(heap_resize(nullptr, 4));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "\0\0\0\0", 4), 0);
    std::memcpy(block, "abcd", 4);
    block = static_cast<char*>(heap_resize(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    // Bytes 0 to 3 hold the copied letters, so the check for zeroes starts at 4.
    for (int i = 4; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
    EXPECT_EQ(heap_resize(block, 0), nullptr);
}

TEST_F(HeapTest, CopiesOfNoneAreNone) {
    EXPECT_EQ(heap_copy_text(nullptr), nullptr);
    char* copy = heap_copy_text("");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "");
    heap_free(copy);
}

}  // namespace
