/*
 * Creates registry key paths under the current user's root and checks which of the keys end up in
 * the install log. The tests share one base key, named after the process and deleted with its
 * whole tree before and after each test. They go through a helper that also checks the returned
 * handle, then compare the recorded log lines.
 */
#include "engine/keys.h"
#include "engine_test_support.h"
#include "frame/registry.h"
#include "stub_fixture.h"

#include <string>
#include <vector>

namespace {

constexpr int kCurrentUser = 1;

class KeyCreationTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        base = "Software\\CarrowsetupKeys-" + std::to_string(GetCurrentProcessId());
        // A tree left under the same name would make keys count as existing, and they would then
        // be missing from the log.
        delete_registry_key(HKEY_CURRENT_USER, base.c_str(), true);
    }
    void TearDown() override {
        delete_registry_key(HKEY_CURRENT_USER, base.c_str(), true);
        StartedStubTest::TearDown();
    }
    // A handle must come back exactly when the result is success; it is closed here, so tests see
    // only the result.
    LONG create(const std::string& path) {
        HKEY key = nullptr;
        LONG result = create_key_path(kCurrentUser, path.c_str(), KEY_SET_VALUE, &key);
        EXPECT_EQ(key != nullptr, result == ERROR_SUCCESS);
        if (key) RegCloseKey(key);
        return result;
    }
    std::string base;
};

TEST_F(KeyCreationTest, LogsOnlyTheKeysItCreated) {
    HKEY first;
    // The base is made directly through the platform, so it exists beforehand and must not be
    // logged. The backslashes around the path passed next do not appear in the log lines.
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, base.c_str(), &first), ERROR_SUCCESS);
    RegCloseKey(first);
    EXPECT_EQ(create("\\" + base + "\\two\\three\\"), ERROR_SUCCESS);
    EXPECT_EQ(recorded_log_lines(), (std::vector<std::string>{"e,1," + base + "\\two",
                                                              "e,1," + base + "\\two\\three"}));
}

TEST_F(KeyCreationTest, ExistingPathLogsNothing) {
    EXPECT_EQ(create(base + "\\two"), ERROR_SUCCESS);
    strlist_clear(g_state.log_lines);
    EXPECT_EQ(create(base + "\\two"), ERROR_SUCCESS);
    EXPECT_TRUE(recorded_log_lines().empty());
}

// The removal reads an "e" line's fields split at commas: a key named with
// one would be read as some other key, with the whole-tree flag after it.
// Such a key is made, and left out of the log.
TEST_F(KeyCreationTest, AKeyWhoseNameHoldsACommaIsMadeButNotLogged) {
    EXPECT_EQ(create(base + "\\Victim,1\\inner"), ERROR_SUCCESS);
    HKEY made = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (base + "\\Victim,1\\inner").c_str(), 0, KEY_READ, &made),
              ERROR_SUCCESS);
    if (made) RegCloseKey(made);
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"e,1," + base});
}

TEST_F(KeyCreationTest, UnknownRootGivesNoKey) {
    // Starts as a non-null value to show that a refused root clears the handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_NE(create_key_path(kRegistryRootCount, base.c_str(), KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
}

}  // namespace
