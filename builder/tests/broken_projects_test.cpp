// Projects that would build a package that cannot work or does harm: each
// is refused at its place, and no package is written.
#include <gtest/gtest.h>

#include "package_file.h"
#include "project_reader.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

// A file name ending in '/' makes an empty folder instead of a file. The expected text starts with
// the project file's name because the test puts the folder's path in front of it.
struct Row {
    const char* name;
    const char* project;  // after "[product]\nname = \"Demo\"\n"
    std::vector<std::pair<const char*, const char*>> files;  // planted beside the project
    const char* expected;  // the start of the message
};

const std::string kHead = "[product]\nname = \"Demo\"\n";
const char* const kGroup = "[[files]]\nsource = \"payload\"\n";
// Under the install folder this takes 1 + 120 + 1 + 120 + 1 + 20 = 263 characters, more than the
// 259 an ordinary Windows path may have, so no install folder is short enough.
const std::string kDeepName = "payload/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/" + std::string(20, 'f');

// The message of the refusal, or a failure when there was none.
std::string refusal(const fs::path& folder) {
    // Only a BuildError counts as a refusal; another exception leaves this function and fails the
    // test.
    try {
        build::build_package(build::read_project(folder / "demo.toml"), folder / "stub.exe", folder / "out.exe",
                             nullptr, 1);
    } catch (const build::BuildError& error) {
        return error.formatted();
    }
    // No expected message starts like this, so a project that gets built fails its row.
    return "accepted";
}

TEST(BrokenProjectTest, EachIsRefusedAtItsPlaceAndWritesNothing) {
    // Columns point at the value, not the key: 'uninstaller = ' has 14 characters, hence 3:15, and
    // for pages and languages the place is the opening bracket, 4:9 and 4:13. In the row with the
    // empty source the folder holds only another folder, so the walk keeps no entry. Where two
    // groups collide, the second is blamed. The variable defined twice differs in case and percent
    // signs, and both spellings must count as one name.
    const std::vector<Row> rows = {
        {"a glob that matches nothing", "[[files]]\nsource = \"payload\"\ninclude = [\"*.dat\"]\n", {},
         "demo.toml:4:10: error: 'files[0]' chooses no file from '"},
        {"an empty source", "[[files]]\nsource = \"empty\"\n", {{"empty/.keep/", ""}},
         "demo.toml:4:10: error: 'files[0]' chooses no file from '"},
        {"one target twice, in other case",
         "[[files]]\nsource = \"payload\"\n[[files]]\nsource = \"other\"\n", {{"other/A.TXT", "x"}},
         "demo.toml:6:10: error: 'files[1]' installs '%InstallPath%\\A.TXT', which 'files[0]' installs already as "
         "'%InstallPath%\\a.txt' (Windows names ignore case)"},
        {"a file where another group puts a folder",
         "[[files]]\nsource = \"payload\"\n[[files]]\nsource = \"other\"\n", {{"other/a.txt/inner.txt", "x"}},
         "demo.toml:6:10: error: 'files[1]' installs '%InstallPath%\\a.txt', which 'files[0]' installs already"},
        {"a target that climbs out", "[[files]]\nsource = \"payload\"\ntarget = \"%InstallPath%\\\\..\\\\..\\\\Windows\"\n",
         {}, "demo.toml:5:10: error: 'files[0].target' must not climb out of its folder with '..'"},
        {"a relative target", "[[files]]\nsource = \"payload\"\ntarget = \"bin\"\n", {},
         "demo.toml:5:10: error: 'files[0].target' must start with a variable, a folder token or a drive"},
        {"a device name in a target", "[[files]]\nsource = \"payload\"\ntarget = \"%InstallPath%\\\\aux\"\n", {},
         "demo.toml:5:10: error: 'files[0].target' holds the folder name 'aux', which Windows cannot create: it is a "
         "device name"},
        {"a target ending in a dot", "[[files]]\nsource = \"payload\"\ntarget = \"%InstallPath%\\\\data.\"\n", {},
         "demo.toml:5:10: error: 'files[0].target' holds the folder name 'data.', which Windows cannot create: it "
         "ends in a dot or a space"},
        {"an empty uninstaller", "uninstaller = \"\"\n", {},
         "demo.toml:3:15: error: 'product.uninstaller' names the uninstaller's file, and Windows cannot create "
         "it: it is empty"},
        {"a device name as uninstaller", "uninstaller = \"Con.exe\"\n", {},
         "demo.toml:3:15: error: 'product.uninstaller' names the uninstaller's file, and Windows cannot create "
         "it: it is a device name"},
        {"a device name among the files", kGroup, {{"payload/lpt1.txt", "x"}},
         "demo.toml:4:10: error: the file name '"},
        {"a file name ending in a space", kGroup, {{"payload/b.txt ", "x"}},
         "demo.toml:4:10: error: the file name '"},
        {"a path no install folder leaves room for", kGroup, {{kDeepName.c_str(), "x"}},
         "demo.toml:4:10: error: 'files[0]' installs '%InstallPath%\\ddd"},
        {"a builder variable redefined", "[variables]\nInstallPath = \"C:\\\\Elsewhere\"\n", {},
         "demo.toml:4:15: error: 'variables.InstallPath' defines %InstallPath% again, which the builder defines "
         "from [product]; set it there"},
        {"a variable defined twice", "[variables]\nVersion = \"1\"\n\"%version%\" = \"2\"\n", {},
         "demo.toml:4:11: error: 'variables.Version' defines %version% again, which this table defines already"},
        {"a shortcut to an uninstaller never written",
         "create-uninstaller = false\n[[shortcuts]]\nlink = \"<Desktop>\\\\Remove.lnk\"\n"
         "target = \"%InstallPath%\\\\%UninstallerFileName%\"\n", {},
         "demo.toml:6:10: error: 'shortcuts[0].target' names the uninstaller, which this package never writes"},
        {"a misspelt page", "[wizard]\npages = [\"welcom\"]\n", {},
         "demo.toml:4:9: error: 'wizard.pages' names no wizard page \"welcom\"; did you mean \"welcome\"?"},
        {"a misspelt language", "[wizard]\nlanguages = [\"englsh\"]\n", {},
         "demo.toml:4:13: error: 'wizard.languages' names a language without texts: \"englsh\"; did you mean "
         "\"english\"?"},
    };
    for (const Row& row : rows) {
        // Each row gets a folder of its own, so that no planted file or output of an earlier row
        // can affect the result.
        TestFolder folder;
        // Rows whose source is payload find this file there, so they are refused for the fault
        // they name and not for an empty folder.
        folder.write("payload/a.txt", "first");
        folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
        for (const auto& [name, content] : row.files) {
            if (std::string(name).back() == '/') {
                fs::create_directories(folder.path() / name);
            } else {
                folder.write(name, content);
            }
        }
        folder.write("demo.toml", kHead + row.project);
        const std::string message = refusal(folder.path());
        // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the message free. EXPECT lets the remaining rows run after a failure.
        EXPECT_EQ(message.rfind((folder.path() / row.expected).string(), 0), 0u) << row.name << ": " << message;
        EXPECT_FALSE(fs::exists(folder.path() / "out.exe")) << row.name;
    }
}

TEST(BrokenProjectTest, AProjectInUtf16IsNamedAsSuch) {
    TestFolder folder;
    // The length is given because the text holds zero bytes: without it the string would end after
    // three of the six.
    folder.write("demo.toml", std::string("\xff\xfe[\0p\0", 6));
    try {
        build::read_project(folder.path() / "demo.toml");
        ADD_FAILURE() << "accepted";
    } catch (const build::BuildError& error) {
        // The place is the file alone, with no line or column, since the text is refused as a
        // whole.
        EXPECT_EQ(error.formatted(), (folder.path() / "demo.toml").string() +
                                         ": error: the project file is written in UTF-16; save it as UTF-8");
    }
}

// How long the install folder may be depends on the user's choice: a path
// that fits a short folder but not the default one is told, not refused.
TEST(BrokenProjectTest, APathThatFitsOnlyAShortFolderIsAWarningWithTheRoomLeft) {
    TestFolder folder;
    // The path takes 1 + 120 + 1 + 120 = 242 characters, which leaves 259 - 242 = 17 for the
    // install folder. The default folder has 27 and does not fit, but one such as 'C:\Demo', with
    // 7, does.
    const std::string folder_name(120, 'g'), file_name(120, 'h');
    folder.write("payload/" + folder_name + "/" + file_name, "x");
    folder.write("stub.exe", "MZ" + std::string(1022, '\0'));
    folder.write("demo.toml", kHead + kGroup);
    // The build is called directly, not through refusal, because the test needs the summary with
    // its warnings.
    const build::BuildSummary summary = build::build_package(
        build::read_project(folder.path() / "demo.toml"), folder.path() / "stub.exe", folder.path() / "out.exe",
        nullptr, 1);
    ASSERT_EQ(summary.warnings.size(), 1u);
    EXPECT_EQ(summary.warnings[0], (folder.path() / "demo.toml").string() + ":4:10: warning: the longest path, '" +
                                       "%InstallPath%\\" + folder_name + "\\" + file_name + "', takes 242 characters "
                                       "after the install folder, which leaves 17 for the folder; the default folder "
                                       "'C:\\Program Files (x86)\\Demo' has 27");
    EXPECT_TRUE(fs::exists(folder.path() / "out.exe"));
}

}  // namespace
