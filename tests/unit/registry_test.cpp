/*
 * Checks the registry functions against the real registry: matching root numbers and short names
 * to handles, writing, reading and deleting values, and deleting keys. The tests that store data
 * do so below a scratch key of HKEY_CURRENT_USER, through write_text or write_registry_value, then
 * look at the outcome through a read or key_exists. A buffer returned by a read belongs to the
 * caller and goes back through heap_free. The two tests of the roots only compare lookups and
 * store nothing.
 */
#include "frame/heap.h"
#include "frame/registry.h"
#include "stub_fixture.h"

#include <string>
#include <vector>

namespace {

// Every test works under its own key of HKCU and removes it at the end.
class RegistryTest : public StartedStubTest {
protected:
    std::string sub(const char* name) const { return key_path + "\\" + name; }
    // Any failure to open counts as absent, so a key that refuses KEY_READ would look missing too.
    bool key_exists(const std::string& path) const {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }
    // The size passed includes the terminating zero. A failed ASSERT here only leaves this helper;
    // the calling test goes on.
    void write_text(const std::string& path, const char* name, const char* text) const {
        ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ, text,
                                       DWORD(lstrlenA(text) + 1)),
                  ERROR_SUCCESS);
    }
    // Must stay above key_path: members are initialised in the order they are declared, and
    // key_path is taken from this one.
    ScratchRegistryKey scratch{"CarrowsetupTest"};
    const std::string key_path = scratch.path();
};

// The numbers run from 0 to 6 without gaps. Names are found in any letter case, but the reverse
// lookup gives the upper-case spelling.
TEST_F(RegistryTest, RootNumbersAndShortNamesMatch) {
    const struct {
        int number;
        const char* name;
        const char* other_case;
        HKEY root;
    } cases[] = {
        {0, "HKCR", "hkcr", HKEY_CLASSES_ROOT},     {1, "HKCU", "hKcU", HKEY_CURRENT_USER},
        {2, "HKLM", "hklm", HKEY_LOCAL_MACHINE},    {3, "HKU", "hku", HKEY_USERS},
        {4, "HKPD", "Hkpd", HKEY_PERFORMANCE_DATA}, {5, "HKCC", "hkcc", HKEY_CURRENT_CONFIG},
        {6, "HKDD", "hkDD", HKEY_DYN_DATA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry_root(c.number), c.root) << c.name;
        EXPECT_STREQ(registry_root_name(c.root), c.name);
        EXPECT_EQ(registry_root_by_name(c.name), c.root);
        EXPECT_EQ(registry_root_by_name(c.other_case), c.root);
    }
}

TEST_F(RegistryTest, UnknownRootsGiveNone) {
    // -1 and 7 lie just outside the range 0 to 6.
    for (int number : {-1, 7, 0x7fffffff}) EXPECT_EQ(registry_root(number), nullptr) << number;
    // The whole text has to match, so a long name, a cut-off name, a trailing space or a path
    // after the root are all refused.
    for (const char* name : {"", "HKEY_CURRENT_USER", "HKC", "HKCU ", "HKLM\\Software"}) {
        EXPECT_EQ(registry_root_by_name(name), nullptr) << name;
    }
    EXPECT_EQ(registry_root_by_name(nullptr), nullptr);
    EXPECT_STREQ(registry_root_name(nullptr), "");
    // One above HKEY_DYN_DATA, which is 0x80000006. An unknown handle gives an empty text, not
    // null, so the result can be used as a string at once.
    EXPECT_STREQ(registry_root_name(reinterpret_cast<HKEY>(ULONG_PTR(0x80000007))), "");
}

TEST_F(RegistryTest, ValuesOfEveryTypeReadBackAsWritten) {
    // Zeros in the middle and a last byte that is not zero: code that measured the data as text
    // would stop after the first byte.
    const std::vector<unsigned char> bytes = {0x01, 0x00, 0xfe, 0x7f, 0x00, 0x42};
    const std::string text = "C:\\Program Files (x86)\\Carrow";
    const std::vector<unsigned char> text_bytes(text.c_str(), text.c_str() + text.size() + 1);
    const std::vector<unsigned char> multi = {'o', 'n', 'e', 0, 't', 'w', 'o', 0, 0};
    // 0x12345678 with its lowest byte first. The big endian case stores the same four bytes, so it
    // fails if the data is swapped on the way.
    const std::vector<unsigned char> dword = {0x78, 0x56, 0x34, 0x12};
    const std::vector<unsigned char> qword = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        DWORD type;
        const char* name;
        std::vector<unsigned char> data;
    } cases[] = {
        {REG_NONE, "none", bytes},
        {REG_SZ, "text", text_bytes},
        {REG_EXPAND_SZ, "expand", {'%', 'T', 'E', 'M', 'P', '%', 0}},
        {REG_BINARY, "binary", bytes},
        {REG_DWORD, "dword", dword},
        {REG_DWORD_BIG_ENDIAN, "big endian", dword},
        {REG_LINK, "link", bytes},
        {REG_MULTI_SZ, "multi", multi},
        {REG_RESOURCE_LIST, "resources", bytes},
        {REG_FULL_RESOURCE_DESCRIPTOR, "descriptor", bytes},
        {REG_RESOURCE_REQUIREMENTS_LIST, "requirements", bytes},
        {REG_QWORD, "qword", qword},
    };
    // All values are written before the first is read, so they have to live side by side under one
    // key.
    for (const auto& c : cases) {
        EXPECT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), c.name, c.type,
                                       c.data.data(), DWORD(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    }
    for (const auto& c : cases) {
        // Starts as a value that is no registry type. REG_NONE is 0, so a zero here would hide a
        // type that was never filled in.
        DWORD type = 0xdead, size = 0;
        auto* data = static_cast<unsigned char*>(
            read_registry_value(HKEY_CURRENT_USER, key_path.c_str(), c.name, &type, &size));
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(std::vector<unsigned char>(data, data + size), c.data) << c.name;
        // Two zero bytes follow the data and are not counted in size: for the six bytes of
        // "binary" they are data[6] and data[7]. They let a caller treat unterminated data as text
        // or as a list of texts.
        EXPECT_EQ(data[size], 0) << c.name;
        EXPECT_EQ(data[size + 1], 0) << c.name;
        heap_free(data);
    }
}

TEST_F(RegistryTest, TextStoredWithoutTerminatorReadsTerminated) {
    // The size of 3 covers only the letters and leaves the terminator out; the text read back must
    // end properly all the same.
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "bare", REG_SZ, "abc", 3),
              ERROR_SUCCESS);
    char* text = static_cast<char*>(
        read_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "bare", nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    heap_free(text);
}

TEST_F(RegistryTest, DefaultValueAndLeadingBackslash) {
    std::string with_backslash = "\\" + sub("deep\\er");
    // A null name means the key's default value. The write also has to create both missing levels,
    // "deep" and "er".
    ASSERT_EQ(
        write_registry_value(HKEY_CURRENT_USER, with_backslash.c_str(), nullptr, REG_SZ, "d", 2),
        ERROR_SUCCESS);
    // Looked up without the leading backslash, which shows that the write dropped it and did not
    // make a key with an empty name.
    EXPECT_TRUE(key_exists(sub("deep\\er")));
    DWORD type = 0;
    char* text = static_cast<char*>(
        read_registry_value(HKEY_CURRENT_USER, sub("deep\\er").c_str(), nullptr, &type));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "d");
    EXPECT_EQ(type, DWORD(REG_SZ));
    heap_free(text);
}

TEST_F(RegistryTest, MissingOrEmptyDataReadsAsNothing) {
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "empty", REG_SZ, "", 0),
              ERROR_SUCCESS);
    // Other writers store an empty text with its terminator.
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "terminator", REG_SZ, "", 1),
              ERROR_SUCCESS);
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "expand", REG_EXPAND_SZ, "", 1),
              ERROR_SUCCESS);
    // Null stands for a missing key, a missing value and an empty text alike, so a caller can't
    // tell them apart. A text stored as its terminator alone has one byte but is reported with
    // size 0.
    const struct {
        std::string path;
        const char* name;
    } cases[] = {{key_path, "empty"}, {key_path, "terminator"}, {key_path, "expand"},
                 {key_path, "missing"}, {sub("missing"), "empty"}};
    for (const auto& c : cases) {
        // Starts at 99 so that a read that finds nothing must set the size to 0 itself.
        DWORD size = 99;
        EXPECT_EQ(read_registry_value(HKEY_CURRENT_USER, c.path.c_str(), c.name, nullptr, &size),
                  nullptr)
            << c.path << " " << c.name;
        EXPECT_EQ(size, 0u);
    }
    EXPECT_EQ(read_registry_value(nullptr, key_path.c_str(), "empty", nullptr), nullptr);
}

TEST_F(RegistryTest, DeleteValueRemovesItAndMissingOnesGiveNotFound) {
    write_text(key_path, "gone", "x");
    // A second value in the same key shows that only the named one is deleted.
    write_text(key_path, "kept", "y");
    EXPECT_EQ(delete_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "gone"), ERROR_SUCCESS);
    EXPECT_EQ(read_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "gone", nullptr), nullptr);
    void* kept = read_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "kept", nullptr);
    EXPECT_NE(kept, nullptr);
    heap_free(kept);
    EXPECT_EQ(delete_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "gone"),
              ERROR_FILE_NOT_FOUND);
    // A missing key gives the same code as a missing value.
    EXPECT_EQ(delete_registry_value(HKEY_CURRENT_USER, sub("missing").c_str(), "kept"),
              ERROR_FILE_NOT_FOUND);
}

// The refusal is reported as ERROR_SUCCESS, so success doesn't prove that the key is gone. The
// key's own value must survive as well: nothing may be removed before the subkeys are noticed.
TEST_F(RegistryTest, KeyWithSubkeysStaysWithoutTheRecursiveFlag) {
    write_text(key_path, "own", "1");
    write_text(sub("child"), "value", "2");
    EXPECT_EQ(delete_registry_key(HKEY_CURRENT_USER, key_path.c_str(), false), ERROR_SUCCESS);
    EXPECT_TRUE(key_exists(key_path));
    EXPECT_TRUE(key_exists(sub("child")));
    void* own = read_registry_value(HKEY_CURRENT_USER, key_path.c_str(), "own", nullptr);
    EXPECT_NE(own, nullptr);
    heap_free(own);
}

TEST_F(RegistryTest, KeyGoesWithEverySubkeyWithTheRecursiveFlag) {
    // Makes branches of different depth; "a\b\c" alone creates three nested keys. RegDeleteKey
    // refuses a key that still has subkeys, so the deepest ones have to go first.
    for (const char* child : {"a\\b\\c", "a\\d", "e", "f\\g"}) write_text(sub(child), "v", "1");
    EXPECT_EQ(delete_registry_key(HKEY_CURRENT_USER, ("\\" + key_path).c_str(), true),
              ERROR_SUCCESS);
    EXPECT_FALSE(key_exists(key_path));
}

TEST_F(RegistryTest, KeyWithoutSubkeysGoesWithItsValues) {
    write_text(sub("leaf"), "v", "1");
    EXPECT_EQ(delete_registry_key(HKEY_CURRENT_USER, sub("leaf").c_str(), false), ERROR_SUCCESS);
    EXPECT_FALSE(key_exists(sub("leaf")));
    // The deletion stops at the named key, even though its parent may now be empty.
    EXPECT_TRUE(key_exists(key_path));
}

// The flag makes no difference when there is nothing to delete.
TEST_F(RegistryTest, MissingKeyGivesNotFound) {
    for (bool recursive : {false, true}) {
        EXPECT_EQ(delete_registry_key(HKEY_CURRENT_USER, sub("missing").c_str(), recursive),
                  ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(RegistryTest, EmptyKeyPathNeverNamesTheRootItself) {
    write_text(sub("child"), "v", "1");
    HKEY key;
    // The scratch key plays the root here, so a failing check would cost only the test's own data
    // and not the user's whole HKCU. It is opened with full access so that missing rights can't be
    // what prevents the deletion.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key_path.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // A lone backslash is as good as empty once the leading one is dropped. With the recursive
    // flag such a path would otherwise empty the root.
    for (const char* path : {"", "\\"}) {
        EXPECT_EQ(delete_registry_key(key, path, true), ERROR_INVALID_PARAMETER) << path;
    }
    EXPECT_EQ(delete_registry_key(key, nullptr, true), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    EXPECT_TRUE(key_exists(sub("child")));
}

}  // namespace
