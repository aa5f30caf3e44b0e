/*
 * Checks how folder tokens such as "<Desktop>" turn into paths, on the normal route and on each
 * fallback. The tests change the route by editing g_shell_functions: an entry set to null takes
 * that shell query away, and FakeShell makes chosen folders fail or moves the application data
 * folder. ScratchMachineKey supplies registry values for the tokens that are read from HKLM. The
 * resolve helpers look at the function table at each call, so a test sees its change at once. The
 * expected paths come from the Windows API where they depend on the system.
 */
#include "engine/special_folders.h"
#include "frame/entry_points.h"
#include "frame/installer_state.h"
#include "stub_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The folders shared by all users that have a counterpart of the user's own; the fallback test
// makes the shell fail for exactly these.
const std::vector<int> kCommonFolderNumbers = {
    CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_FAVORITES, CSIDL_COMMON_PROGRAMS,
    CSIDL_COMMON_STARTMENU,        CSIDL_COMMON_STARTUP,   CSIDL_COMMON_TEMPLATES};

// The result becomes a string before the local buffer goes out of scope, so callers can keep it.
std::string resolve(int index) {
    char buffer[kFolderPathSize];
    return resolve_folder_token(index, buffer);
}

// An unknown token is reported as a failure and not just returned as -1, because position -1
// resolves to the temporary folder and a misspelled token could otherwise pass unnoticed.
int token_index(const char* token) {
    for (int i = 0; i < kFolderTokenCount; ++i) {
        if (std::string(folder_token(i)) == token) return i;
    }
    ADD_FAILURE() << "no token " << token;
    return -1;
}

std::string resolve(const char* token) { return resolve(token_index(token)); }

// The paths stand in table order, so entry i belongs to folder_token(i).
std::vector<std::string> resolve_all() {
    std::vector<std::string> paths;
    for (int i = 0; i < kFolderTokenCount; ++i) paths.push_back(resolve(i));
    return paths;
}

std::string temp_folder() {
    char buffer[MAX_PATH];
    GetTempPathA(MAX_PATH, buffer);
    std::string path = buffer;
    // GetTempPathA ends its result with a backslash, while resolved folders have none: "C:\Temp\"
    // becomes "C:\Temp".
    path.pop_back();
    return path;
}

std::string system_folder() {
    char buffer[MAX_PATH];
    GetSystemDirectoryA(buffer, MAX_PATH);
    return buffer;
}

std::string windows_folder() {
    char buffer[MAX_PATH];
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

bool is_folder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would count as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A key that exists but may not be read also gives false, since the check is whether it can be
// opened.
bool machine_key_exists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// A key under HKLM that did not exist before; the part of its path that the
// test created is removed again at the end.
class ScratchMachineKey {
public:
    // Walks down the path and remembers the first part that is missing. For "Software\Microsoft\IE
    // Setup\Setup" with no "IE Setup" yet, created_ becomes "Software\Microsoft\IE Setup", and the
    // destructor removes that with everything below it, leaving "Software\Microsoft" alone.
    explicit ScratchMachineKey(const std::string& path) {
        // The loop has no end condition: in the last round end is npos, substr then gives the
        // whole path, and the body leaves by break or return before end + 1 could wrap round to 0.
        for (size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
            if (!machine_key_exists(path.substr(0, end))) {
                created_ = path.substr(0, end);
                break;
            }
            if (end == std::string::npos) return;  // it exists: not the test's to change
        }
        // RegCreateKeyExA makes the missing keys in between as well, so one call is enough. On
        // failure the handle is reset to null, which created() reports.
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key_, nullptr) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~ScratchMachineKey() {
        // The handle is closed before the tree is deleted. created_ is empty if the whole key was
        // there before, and then nothing is removed.
        if (key_) RegCloseKey(key_);
        if (!created_.empty()) RegDeleteTreeA(HKEY_LOCAL_MACHINE, created_.c_str());
    }
    // False both when the key existed already and when it could not be created; in either case the
    // test must not write to it.
    bool created() const { return key_ != nullptr; }
    HKEY handle() const { return key_; }

private:
    std::string created_;
    HKEY key_ = nullptr;
};

// A shell whose special-folder query is replaced: some folders fail, and
// the application data folder can be moved to a test folder.
struct FakeShell {
    // The replacement has the plain signature of the system function and no context argument, so
    // what it needs is kept in static members. They outlive a single test and are reset in SetUp.
    static decltype(ShellFunctions::get_special_folder_path) real;
    static std::vector<int> failing;
    static std::string app_data;

    // A folder listed as failing is refused first, then a moved application data folder is
    // answered, and any other request goes on to the real function.
    static BOOL WINAPI get_path(HWND owner, LPSTR buffer, int folder, BOOL create) {
        for (int number : failing) {
            if (number == folder) {
                // The buffer is filled even though the call fails, so code that uses it without
                // looking at the result gives a wrong path that the tests notice.
                lstrcpyA(buffer, "garbage left by a failed call");
                return FALSE;
            }
        }
        if (folder == CSIDL_APPDATA && !app_data.empty()) {
            lstrcpyA(buffer, app_data.c_str());
            return TRUE;
        }
        return real(owner, buffer, folder, create);
    }
};
decltype(ShellFunctions::get_special_folder_path) FakeShell::real;
std::vector<int> FakeShell::failing;
std::string FakeShell::app_data;

class SpecialFoldersTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        // The real entry must be saved before use_fake_shell replaces it. Saved afterwards it
        // would be get_path itself, and forwarding would call itself without end.
        FakeShell::real = g_shell_functions.get_special_folder_path;
        FakeShell::failing.clear();
        FakeShell::app_data.clear();
    }
    void use_fake_shell() { g_shell_functions.get_special_folder_path = FakeShell::get_path; }
};

TEST_F(SpecialFoldersTest, TokensInTableOrder) {
    // The order matters because positions in this table are also positions in the path list. A
    // count larger than the names given here leaves null entries, which fail the comparison, and a
    // smaller one does not compile.
    const char* expected[kFolderTokenCount] = {
        "<AppData>",
        "<CommonDesktop>",
        "<CommonFavorites>",
        "<CommonFiles>",
        "<CommonPrograms>",
        "<CommonStartMenu>",
        "<CommonStartup>",
        "<CommonTemplates>",
        "<Desktop>",
        "<IE>",
        "<Favorites>",
        "<Fonts>",
        "<MSAccess>",
        "<NetHood>",
        "<Documents>",
        "<ProgramFiles>",
        "<Programs>",
        "<QuickLaunch>",
        "<SentTo>",
        "<StartMenu>",
        "<StartUp>",
        "<System>",
        "<Temp>",
        "<Template>",
        "<Windows>",
    };
    for (int i = 0; i < kFolderTokenCount; ++i) EXPECT_STREQ(folder_token(i), expected[i]) << i;
    // The positions just before and just after the table have no token and give null.
    EXPECT_EQ(folder_token(-1), nullptr);
    EXPECT_EQ(folder_token(kFolderTokenCount), nullptr);
}

TEST_F(SpecialFoldersTest, StartUpFillsThePathListWithTheResolvedFolders) {
    // The fixture has already run the start-up, so the list is full before the test begins. The
    // count is asserted first because the loop reads every position.
    ASSERT_EQ(strlist_count(g_state.folder_paths), kFolderTokenCount);
    std::vector<std::string> paths = resolve_all();
    for (int i = 0; i < kFolderTokenCount; ++i) {
        const char* listed = strlist_get(g_state.folder_paths, i);
        ASSERT_NE(listed, nullptr) << folder_token(i);
        EXPECT_EQ(paths[i], listed) << folder_token(i);
        std::printf("  %-19s %s\n", folder_token(i), listed);
    }
}

TEST_F(SpecialFoldersTest, FoldersOfA32BitProgramUnderWine) {
    EXPECT_EQ(resolve("<ProgramFiles>"), "C:\\Program Files (x86)");
    EXPECT_EQ(resolve("<CommonFiles>"), "C:\\Program Files (x86)\\Common Files");
    EXPECT_EQ(resolve("<Temp>"), temp_folder());
    EXPECT_EQ(resolve("<Windows>"), windows_folder());
    for (const char* token : {"<AppData>", "<CommonDesktop>", "<CommonPrograms>", "<Desktop>",
                              "<Documents>", "<Programs>", "<StartMenu>", "<System>"}) {
        EXPECT_FALSE(resolve(token).empty()) << token;
    }
    std::vector<std::string> paths = resolve_all();
    for (int i = 0; i < kFolderTokenCount; ++i) {
        // A token may resolve to nothing on a given system, and back() on an empty string is
        // undefined, so such entries are skipped.
        if (paths[i].empty() || i == token_index("<IE>")) continue;  // IE names a program file
        EXPECT_NE(paths[i].back(), '\\') << folder_token(i);
        EXPECT_TRUE(is_folder(paths[i])) << folder_token(i) << " " << paths[i];
    }
}

TEST_F(SpecialFoldersTest, PositionsOutsideTheTableResolveAsTemp) {
    // The position before the first, the one after the last and one far outside.
    for (int index : {-1, kFolderTokenCount, 1000}) {
        EXPECT_EQ(resolve(index), temp_folder()) << index;
    }
}

TEST_F(SpecialFoldersTest, ItemIdRouteGivesTheSameFolders) {
    std::vector<std::string> preferred = resolve_all();
    // With the direct path query gone, the folder is found through get_special_folder_location and
    // its item id list. The paths taken beforehand are the standard for comparison.
    g_shell_functions.get_special_folder_path = nullptr;
    EXPECT_EQ(resolve_all(), preferred);
}

TEST_F(SpecialFoldersTest, CommonFoldersFallBackToTheUsersOwn) {
    const struct {
        const char* common;
        const char* own;
    } cases[] = {
        {"<CommonDesktop>", "<Desktop>"},     {"<CommonFavorites>", "<Favorites>"},
        {"<CommonPrograms>", "<Programs>"},   {"<CommonStartMenu>", "<StartMenu>"},
        {"<CommonStartup>", "<StartUp>"},     {"<CommonTemplates>", "<Template>"},
    };
    use_fake_shell();
    // Only the shared folders fail. The user's own still reach the real shell, so both sides of
    // each comparison are resolved under the same conditions.
    FakeShell::failing = kCommonFolderNumbers;
    for (const auto& c : cases) EXPECT_EQ(resolve(c.common), resolve(c.own)) << c.common;
}

TEST_F(SpecialFoldersTest, WithoutTheShellEveryFallbackApplies) {
    // Both shell queries are gone, which leaves the registry, the Windows API and the temporary
    // folder as sources.
    g_shell_functions.get_special_folder_path = nullptr;
    g_shell_functions.get_special_folder_location = nullptr;
    const std::string temp = temp_folder();
    // The fallbacks differ by token: the desktop and documents end at the temporary folder, the
    // shared folders listed here end empty, and the program, system and Windows folders keep their
    // normal paths.
    const struct {
        const char* token;
        std::string expected;
    } cases[] = {
        {"<AppData>", ""},  // Wine's HKLM has no "AppData" value there
        {"<CommonDesktop>", ""},
        {"<CommonFiles>", "C:\\Program Files (x86)\\Common Files"},
        {"<CommonTemplates>", ""},
        {"<Desktop>", temp},
        {"<MSAccess>", ""},
        {"<Documents>", temp},
        {"<ProgramFiles>", "C:\\Program Files (x86)"},
        {"<QuickLaunch>", temp},  // "\Microsoft\Internet Explorer\Quick Launch" alone is missing
        {"<System>", system_folder()},
        {"<Temp>", temp},
        {"<Windows>", windows_folder()},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.token), c.expected) << c.token;
}

TEST_F(SpecialFoldersTest, RegistryFallbacksTakeTheValueAsText) {
    // The two values are used differently: "<IE>" adds "\iexplore.exe" to a folder, while
    // "<MSAccess>" takes the key's default value, named by null, as the complete path. The D:
    // paths need not exist, as only text is compared.
    const struct {
        const char* key_path;
        const char* value_name;
        const char* data;
        const char* token;
        const char* expected;
    } cases[] = {
        {"Software\\Microsoft\\IE Setup\\Setup", "Path", "D:\\Browser", "<IE>",
         "D:\\Browser\\iexplore.exe"},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MSACCESS.EXE", nullptr,
         "D:\\Office\\MSACCESS.EXE", "<MSAccess>", "D:\\Office\\MSACCESS.EXE"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each key is removed before the next case and also when the
        // test is skipped or an assertion ends it.
        ScratchMachineKey key(c.key_path);
        if (!key.created()) GTEST_SKIP() << "HKLM is not writable here, or " << c.key_path << " exists";
        // The length of a REG_SZ value includes the terminator, so "D:\Browser" with 10 characters
        // is stored as 11 bytes.
        ASSERT_EQ(RegSetValueExA(key.handle(), c.value_name, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(c.data), DWORD(lstrlenA(c.data) + 1)),
                  ERROR_SUCCESS);
        EXPECT_EQ(resolve(c.token), c.expected) << c.token;
    }
}

TEST_F(SpecialFoldersTest, QuickLaunchIsTempUntilItsFolderExists) {
    TempFile app_data("appdata");
    const std::string quick_launch =
        app_data.path() + "\\Microsoft\\Internet Explorer\\Quick Launch";
    use_fake_shell();
    FakeShell::app_data = app_data.path();
    // CreateDirectoryA makes one level at a time, so the parents come first. The first resolve
    // runs while only the application data folder exists, the second when the full path does.
    EXPECT_TRUE(CreateDirectoryA(app_data.path().c_str(), nullptr));
    EXPECT_EQ(resolve(kQuickLaunchToken), temp_folder());
    EXPECT_TRUE(CreateDirectoryA((app_data.path() + "\\Microsoft").c_str(), nullptr));
    ASSERT_TRUE(
        CreateDirectoryA((app_data.path() + "\\Microsoft\\Internet Explorer").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryA(quick_launch.c_str(), nullptr));
    EXPECT_EQ(resolve(kQuickLaunchToken), quick_launch);
    // RemoveDirectoryA takes only empty folders, so the deepest goes first.
    RemoveDirectoryA(quick_launch.c_str());
    RemoveDirectoryA((app_data.path() + "\\Microsoft\\Internet Explorer").c_str());
    RemoveDirectoryA((app_data.path() + "\\Microsoft").c_str());
    RemoveDirectoryA(app_data.path().c_str());
}

TEST_F(SpecialFoldersTest, QuickLaunchPathTooLongForAFolderIsTemp) {
    use_fake_shell();
    // The moved folder has kFolderPathSize - 17 characters and fits the buffer. The Quick Launch
    // part adds 41 more, which makes kFolderPathSize + 24 and is too long.
    FakeShell::app_data = "C:\\" + std::string(kFolderPathSize - 20, 'a');
    EXPECT_EQ(resolve(kQuickLaunchToken), temp_folder());
}

}  // namespace
