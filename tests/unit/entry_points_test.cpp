#include "frame/entry_points.h"
#include "stub_fixture.h"

namespace {

class EntryPointsTest : public StubTest {};

TEST_F(EntryPointsTest, EachGroupLoadsCompleteAndOnce) {
    ASSERT_TRUE(load_list_functions());
    ASSERT_TRUE(load_shell_functions());
    ASSERT_TRUE(load_security_functions());
    HMODULE list_library = g_list_functions.library;
    EXPECT_TRUE(load_list_functions());
    EXPECT_EQ(g_list_functions.library, list_library);
    EXPECT_NE(g_list_functions.search, nullptr);
    EXPECT_NE(g_shell_functions.get_path_from_id_list, nullptr);
    EXPECT_NE(g_security_functions.access_check, nullptr);
}

TEST_F(EntryPointsTest, ReleaseEmptiesTheGroupAndMayRepeat) {
    ASSERT_TRUE(load_shell_functions());
    release_shell_functions();
    release_shell_functions();
    EXPECT_EQ(g_shell_functions.library, nullptr);
    EXPECT_EQ(g_shell_functions.get_special_folder_location, nullptr);
    EXPECT_EQ(g_shell_functions.free_id_list, nullptr);
}

TEST_F(EntryPointsTest, ListLibraryKeepsTheItemCountFirst) {
    ASSERT_TRUE(load_list_functions());
    DpaHandle array = g_list_functions.create(5);
    ASSERT_NE(array, nullptr);
    int marker = 0;
    for (int i = 0; i < 7; ++i) g_list_functions.insert(array, 0x7fffffff, &marker);
    EXPECT_EQ(*static_cast<int*>(array), 7);
    g_list_functions.destroy(array);
}

}  // namespace
