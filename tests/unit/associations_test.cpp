/*
 * Writes file associations under HKEY_CLASSES_ROOT, then reads the registry and the recorded log
 * lines back to check them. Both key names carry the process id, so that test processes sharing
 * one registry do not meet on the same keys. The fixture removes both keys before and after each
 * test, because a key that already exists is not logged.
 */
#include "engine/associations.h"
#include "engine_test_support.h"
#include "frame/heap.h"
#include "frame/registry.h"
#include "stub_fixture.h"

#include <string>
#include <vector>

namespace {

class AssociationTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        std::string id = std::to_string(GetCurrentProcessId());
        extension = ".carrow" + id;
        type_name = "CarrowTest.Document" + id;
        remove_keys();
    }
    void TearDown() override {
        remove_keys();
        StartedStubTest::TearDown();
    }
    void remove_keys() {
        delete_registry_key(HKEY_CLASSES_ROOT, extension.c_str(), true);
        delete_registry_key(HKEY_CLASSES_ROOT, type_name.c_str(), true);
    }
    Association association(const char* command) {
        return {extension.c_str(), type_name.c_str(), "text/x-carrow", "Carrow document",
                "A tip", command, "C:\\app\\app.exe", 2};
    }
    std::string text(const std::string& key, const char* value) {
        DWORD type = 0;
        char* data = static_cast<char*>(read_registry_value(HKEY_CLASSES_ROOT, key.c_str(), value, &type));
        std::string result = data ? data : "<none>";
        heap_free(data);
        return result;
    }
    std::string extension, type_name;
};

TEST_F(AssociationTest, WritesEveryValueAndLogsBothNewKeys) {
    ASSERT_TRUE(write_association(association("app.exe \"%1\"")));
    EXPECT_EQ(text(extension, nullptr), type_name);
    EXPECT_EQ(text(extension, "Content Type"), "text/x-carrow");
    EXPECT_EQ(text(type_name, nullptr), "Carrow document");
    EXPECT_EQ(text(type_name, "InfoTip"), "A tip");
    EXPECT_EQ(text(type_name + "\\shell\\open\\command", nullptr), "app.exe \"%1\"");
    EXPECT_EQ(text(type_name + "\\DefaultIcon", nullptr), "C:\\app\\app.exe,2");
    EXPECT_EQ(recorded_log_lines(),
              (std::vector<std::string>{"e,0," + extension + ",1", "e,0," + type_name + ",1"}));
}

TEST_F(AssociationTest, EmptyCommandWritesNoCommandKey) {
    ASSERT_TRUE(write_association(association("")));
    EXPECT_EQ(text(type_name + "\\shell\\open\\command", nullptr), "<none>");
}

// A type name with a comma (one a variable brought in) would be read back
// as some other key; the association is made, its key left out of the log.
TEST_F(AssociationTest, AKeyWhoseNameHoldsACommaIsNotLogged) {
    // remove_keys reads the member, so TearDown deletes the key under this changed name. The
    // change has to come before association() is called, which takes the name as it is then.
    type_name += ",1";
    ASSERT_TRUE(write_association(association("app.exe")));
    EXPECT_EQ(text(type_name + "\\shell\\open\\command", nullptr), "app.exe");
    EXPECT_EQ(recorded_log_lines(), std::vector<std::string>{"e,0," + extension + ",1"});
}

TEST_F(AssociationTest, KeysThatExistedAreNotLogged) {
    ASSERT_TRUE(write_association(association("first")));
    // Drops the two lines of the first call, so that whatever is recorded afterwards comes from
    // the second one alone.
    strlist_clear(g_state.log_lines);
    ASSERT_TRUE(write_association(association("second")));
    EXPECT_EQ(text(type_name + "\\shell\\open\\command", nullptr), "second");
    EXPECT_TRUE(recorded_log_lines().empty());
}

}  // namespace
