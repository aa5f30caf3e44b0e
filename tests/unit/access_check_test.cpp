/*
 * Checks both answers of check_file_access, its return value and the granted flag, for the started
 * stub's thread token. The return value tells whether the check could be made; a folder that
 * refuses the right still gives ERROR_SUCCESS.
 */
#include "engine/access_check.h"
#include "frame/entry_points.h"
#include "frame/installer_state.h"
#include "engine_test_support.h"
#include "stub_fixture.h"

#include <string>

namespace {

using AccessCheckTest = StartedStubTest;

// The read-only folder is made by the build, unwritable for the user Wine
// runs as; the temporary folder is the user's own.
TEST_F(AccessCheckTest, AnswersFromTheFoldersRights) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const struct {
        std::string path;
        DWORD result;
        bool granted;
    } cases[] = {
        {wine_path(CARROW_READ_ONLY_FOLDER), ERROR_SUCCESS, false},
        {temp, ERROR_SUCCESS, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails
        // the test.
        bool granted = !c.granted;
        EXPECT_EQ(check_file_access(g_state.thread_token, c.path.c_str(), FILE_ADD_SUBDIRECTORY, granted),
                  c.result);
        EXPECT_EQ(granted, c.granted);
    }
}

TEST_F(AccessCheckTest, MissingObjectGivesNoAnswer) {
    // Starts true, so the last expectation shows that the failed call cleared it.
    bool granted = true;
    EXPECT_NE(check_file_access(g_state.thread_token, "C:\\no-such-folder-carrow", FILE_ADD_FILE,
                                granted),
              DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(granted);
}

TEST_F(AccessCheckTest, WithoutSecurityFunctionsNoCheckIsMade) {
    release_security_functions();
    bool granted = true;
    EXPECT_EQ(check_file_access(g_state.thread_token, "C:\\", FILE_ADD_FILE, granted), 1u);
}

}  // namespace
