/*
 * Writes shortcuts with create_shortcut and reads each one back to check what was really saved.
 * Most fields return through the shell link object, which read_link drives into a LinkContents.
 * The show command is taken from the raw bytes of the file by saved_show_command. The fixture
 * initialises COM around each test, and both read_link and the link creation depend on that. The
 * tests cover full, empty and replaced fields, and then paths where saving has to fail.
 */
#include "engine/shortcuts.h"
#include "stub_fixture.h"

#include <shlobj.h>

#include <fstream>
#include <string>

namespace {

// The link file's header keeps the show command at this offset as a 32-bit
// number. Wine's link object saves it but does not load it back, so the tests
// read it from the file.
constexpr std::streamoff kHeaderShowCommandOffset = 60;

// Puts four bytes together with the lowest first, so 03 00 00 00 gives 3, which is
// SW_SHOWMAXIMIZED. A file that is missing or ends before byte 64 leaves the stream in a failed
// state and gives -1, which is no show command.
int saved_show_command(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(kHeaderShowCommandOffset);
    unsigned char bytes[4] = {};
    file.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
    return file ? bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24 : -1;
}

// What a saved link holds, read back through the shell link object.
struct LinkContents {
    // Stays false when the link object cannot be made or the file does not load, so the tests
    // assert it before they look at the other members.
    bool loaded = false;
    std::string target, arguments, working_folder, icon_file;
    // The starting values of the icon index and the hot key differ from what the tests expect, so
    // a value that was never read cannot pass for a right one.
    int icon_index = -1;
    WORD hot_key = 0xffff;
};

// COM must already be initialised on the calling thread, otherwise CoCreateInstance fails and the
// untouched defaults come back.
LinkContents read_link(const std::string& path) {
    LinkContents contents;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return contents;
    }
    IPersistFile* file = nullptr;
    WCHAR wide[MAX_PATH];
    // IPersistFile takes only wide paths, so the ANSI path is converted first; the length of -1
    // makes the conversion include the terminator.
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    // Loading goes through a second interface of the same object. Its reference is released at
    // once, while the link reference stays for the getters below.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        contents.loaded = SUCCEEDED(file->Load(wide, STGM_READ));
        file->Release();
    }
    // One buffer serves all the text getters, so each result is copied into its string before the
    // next call overwrites it.
    char text[INFOTIPSIZE] = "";
    // SLGP_RAWPATH asks for the path as it is stored, without expanding environment variables in
    // it.
    link->GetPath(text, sizeof(text), nullptr, SLGP_RAWPATH);
    contents.target = text;
    link->GetArguments(text, sizeof(text));
    contents.arguments = text;
    link->GetWorkingDirectory(text, sizeof(text));
    contents.working_folder = text;
    link->GetIconLocation(text, sizeof(text), &contents.icon_index);
    contents.icon_file = text;
    link->GetHotkey(&contents.hot_key);
    link->Release();
    return contents;
}

// Gives targets and icon files that exist on the system, for example the system folder followed by
// "\notepad.exe".
std::string system_file(const char* name) {
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

class ShortcutsTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        // CoInitialize returns S_FALSE when the thread is initialised already. That counts as
        // success and still needs its own CoUninitialize, so SUCCEEDED is tested and not equality
        // with S_OK.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override {
        // Undoes SetUp in reverse order, so COM is closed before the base fixture is torn down.
        CoUninitialize();
        StartedStubTest::TearDown();
    }
};

TEST_F(ShortcutsTest, EveryFieldReadsBackFromTheLink) {
    TempFile link_file("every-field.lnk");
    const std::string target = system_file("notepad.exe");
    const std::string icon = system_file("shell32.dll");
    // The key goes in the low byte and the modifiers in the high byte: 'K' is 0x4B and Ctrl with
    // Alt is 2 | 4 = 6, which makes 0x064B.
    const WORD hot_key = MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_ALT);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    ShortcutLink link = {.link_path = link_file.path().c_str(),
                         .target = target.c_str(),
                         .arguments = "/p \"a b.txt\"",
                         .working_folder = folder,
                         .icon_file = icon.c_str(),
                         .icon_index = 3,
                         .show_command = SW_SHOWMAXIMIZED,
                         .hot_key = 0xabcd0000u | hot_key};  // only the low 16 bits count
    ASSERT_TRUE(create_shortcut(link));
    LinkContents contents = read_link(link_file.path());
    ASSERT_TRUE(contents.loaded);
    // Windows file names ignore case, and the link object may give the path back in another case,
    // so paths to files are compared without it.
    EXPECT_STRCASEEQ(contents.target.c_str(), target.c_str());
    EXPECT_EQ(contents.arguments, "/p \"a b.txt\"");
    EXPECT_EQ(contents.working_folder, folder);
    EXPECT_STRCASEEQ(contents.icon_file.c_str(), icon.c_str());
    EXPECT_EQ(contents.icon_index, 3);
    EXPECT_EQ(saved_show_command(link_file.path()), SW_SHOWMAXIMIZED);
    EXPECT_EQ(contents.hot_key, hot_key);
}

TEST_F(ShortcutsTest, EmptyFieldsLeaveTheLinksDefaults) {
    TempFile link_file("defaults.lnk");
    const std::string target = system_file("notepad.exe");
    // Null and "" must have the same effect. The cast is needed because a braced list in a
    // range-based for takes one element type, and a bare nullptr has a type of its own.
    for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
        // The icon index is set without an icon file, and the hot key has bits only in its upper
        // half, so its low 16 bits are 0 and no hot key is expected. The show command 0 must be
        // saved as SW_SHOWNORMAL.
        ShortcutLink link = {.link_path = link_file.path().c_str(),
                             .target = target.c_str(),
                             .arguments = empty,
                             .working_folder = empty,
                             .icon_file = empty,
                             .icon_index = 7,
                             .show_command = 0,
                             .hot_key = 0xffff0000u};
        ASSERT_TRUE(create_shortcut(link));
        LinkContents contents = read_link(link_file.path());
        ASSERT_TRUE(contents.loaded);
        EXPECT_EQ(contents.arguments, "");
        EXPECT_EQ(contents.working_folder, "");
        EXPECT_EQ(contents.icon_file, "");  // the target's own icon
        EXPECT_EQ(saved_show_command(link_file.path()), SW_SHOWNORMAL);
        EXPECT_EQ(contents.hot_key, 0);
    }
}

TEST_F(ShortcutsTest, ExistingLinkIsOverwritten) {
    TempFile link_file("overwritten.lnk");
    const std::string first = system_file("notepad.exe");
    const std::string second = system_file("regedit.exe");
    ShortcutLink link = {.link_path = link_file.path().c_str(),
                         .target = first.c_str(),
                         .arguments = "old",
                         .show_command = SW_SHOWMINIMIZED};
    ASSERT_TRUE(create_shortcut(link));
    // The same structure is used again with three members changed, so the second call writes to
    // the path that already holds the first link.
    link.target = second.c_str();
    link.arguments = "new";
    link.show_command = SW_SHOWMAXIMIZED;
    ASSERT_TRUE(create_shortcut(link));
    LinkContents contents = read_link(link_file.path());
    ASSERT_TRUE(contents.loaded);
    EXPECT_STRCASEEQ(contents.target.c_str(), second.c_str());
    EXPECT_EQ(contents.arguments, "new");
    EXPECT_EQ(saved_show_command(link_file.path()), SW_SHOWMAXIMIZED);
}

TEST_F(ShortcutsTest, LinksThatCannotBeSavedFail) {
    TempFile folder("missing-folder");
    // Nothing here creates the folder, so the link has no place to be saved in.
    const std::string in_missing_folder = folder.path() + "\\link.lnk";
    // The name comes to 3 + 1100 + 4 = 1107 characters, far above MAX_PATH, which is 260.
    const std::string too_long = "C:\\" + std::string(1100, 'a') + ".lnk";
    const std::string target = system_file("notepad.exe");
    for (const std::string& path : {in_missing_folder, too_long}) {
        ShortcutLink link = {.link_path = path.c_str(), .target = target.c_str()};
        EXPECT_FALSE(create_shortcut(link)) << path.size();
    }
    ShortcutLink no_path = {.link_path = nullptr, .target = target.c_str()};
    EXPECT_FALSE(create_shortcut(no_path));
}

}  // namespace
