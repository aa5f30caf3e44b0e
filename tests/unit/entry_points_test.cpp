#include "frame/entry_points.h"
#include "stub_fixture.h"

namespace {

class EntryPointsTest : public StubTest {};

TEST_F(EntryPointsTest, EachGroupLoadsCompleteAndOnce) {
    ASSERT_TRUE(load_shell_functions());
    ASSERT_TRUE(load_security_functions());
    HMODULE shell_library = g_shell_functions.library;
    EXPECT_TRUE(load_shell_functions());
    EXPECT_EQ(g_shell_functions.library, shell_library);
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

}  // namespace
