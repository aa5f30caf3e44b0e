/*
 * Counts the products that share a file, through a registry value named after the file's path, and
 * checks the value itself as well as the returned count. The fixture removes that value before and
 * after each test, so each one starts with no count.
 */
#include "engine/shared_counts.h"
#include "frame/heap.h"
#include "frame/registry.h"
#include "stub_fixture.h"

#include <string>

namespace {

constexpr char kSharedCountsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class SharedCountTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        // The process id keeps test runs going on at the same time from changing each other's
        // count.
        file = "C:\\CarrowShared\\" + std::to_string(GetCurrentProcessId()) + "\\shared.dll";
        delete_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str());
    }
    void TearDown() override {
        delete_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str());
        StartedStubTest::TearDown();
    }
    // The pointer is only compared with null after the release, never read through.
    bool value_exists() {
        void* data = read_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str(), nullptr);
        heap_free(data);
        return data != nullptr;
    }
    std::string file;
};

TEST_F(SharedCountTest, TwoProductsThenTwoRemovals) {
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::up), 1u);
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::up), 2u);
    DWORD type = 0;
    DWORD size = 0;
    auto* data = static_cast<DWORD*>(
        read_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str(), &type, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(*data, 2u);
    heap_free(data);
    // Going down to 1 keeps the value; reaching 0 deletes it, and no zero count is left behind.
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::down), 1u);
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::down), 0u);
    EXPECT_FALSE(value_exists());
}

// Counting down from nothing must neither wrap below zero nor create a value.
TEST_F(SharedCountTest, MissingCountStaysZero) {
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::down), 0u);
    EXPECT_FALSE(value_exists());
}

// A damaged value shorter than a count is read as far as it goes.
TEST_F(SharedCountTest, ShortValueIsCompletedWithZeros) {
    // The single byte 3 is filled up to the count 3, and one step up gives 4.
    const BYTE one_byte = 3;
    ASSERT_EQ(write_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str(), REG_BINARY,
                                   &one_byte, 1),
              ERROR_SUCCESS);
    EXPECT_EQ(change_shared_count(file.c_str(), CountDirection::up), 4u);
}

}  // namespace
