#include "frame/strlist.h"
#include "stub_fixture.h"

namespace {

class StrListTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_TRUE(strlist_create(list));
    }
    void TearDown() override {
        strlist_destroy(list);
        StartedStubTest::TearDown();
    }
    StrList list{};
};

TEST_F(StrListTest, AppendKeepsACopyAndNoneMakesAnEmptySlot) {
    char text[] = "first";
    EXPECT_EQ(strlist_append(list, text), 0);
    EXPECT_EQ(strlist_append(list, nullptr), 1);
    text[0] = 'X';
    EXPECT_STREQ(strlist_get(list, 0), "first");
    EXPECT_EQ(strlist_get(list, 1), nullptr);
    EXPECT_EQ(strlist_count(list), 2);
}

TEST_F(StrListTest, GetOutsideTheSlotsIsNone) {
    strlist_append(list, "a");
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
    EXPECT_EQ(strlist_append(list, "x"), -1);
}

}  // namespace
