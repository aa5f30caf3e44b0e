// What the removal leaves alone although a log line names it: a folder that
// was there before the installation, a path of the other kind, links planted
// in the installation's folders, keys that hold every program's settings;
// and the order that keeps the uninstaller for last.
#include <gtest/gtest.h>

#include <windows.h>

#include "engine/install_log.h"
#include "frame/registry.h"
#include "engine/shared_counts.h"
#include "uninstall/removal_order.h"
#include "uninstall_test_support.h"

namespace {

class RemovalGuardsTest : public UninstallTest {};

// A folder recorded with a trailing backslash was there before: removed when
// empty, never offered with what the user keeps in it.
TEST_F(RemovalGuardsTest, FolderThatWasThereIsRemovedOnlyWhenEmpty) {
    make_folder("Profile");
    make_file("Profile\\mine.txt");
    make_file("Profile\\app.exe");
    make_folder("Emptied");
    make_file("Emptied\\app.exe");
    EXPECT_EQ(replay("a," + path("Profile") + "\\\nb," + path("Profile\\app.exe") + "\na," + path("Emptied") +
                     "\\\nb," + path("Emptied\\app.exe") + "\n"),
              kWorkerFinished);
    EXPECT_TRUE(exists(path("Profile\\mine.txt")));
    EXPECT_FALSE(exists(path("Profile\\app.exe")));
    EXPECT_FALSE(exists(path("Emptied")));
    EXPECT_TRUE(list_texts(g_state.leftover_folders).empty());
}

// A folder standing where a file was placed is left alone and listed for the
// user; a file standing where a folder was is left alone.
TEST_F(RemovalGuardsTest, PathOfTheOtherKindIsLeftAlone) {
    make_folder("App");
    make_folder("App\\data.bin");
    make_file("App\\data.bin\\user.txt");
    make_folder("App\\tool.lnk");
    make_file("App\\cache");
    EXPECT_EQ(replay("a," + path("App") + "\na," + path("App\\cache") + "\nb," + path("App\\data.bin") + "\nh," +
                     path("App\\tool.lnk") + "\n"),
              kWorkerFinished);
    EXPECT_TRUE(exists(path("App\\data.bin\\user.txt")));
    EXPECT_TRUE(exists(path("App\\tool.lnk")));
    EXPECT_TRUE(exists(path("App\\cache")));
    EXPECT_TRUE(list_texts(g_state.restart_deletions).empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(list_texts(g_state.leftover_folders),
              (std::vector<std::string>{path("App\\tool.lnk"), path("App\\data.bin"), path("App")}));
}

TEST_F(RemovalGuardsTest, SharedFileReplacedByAFolderKeepsItsCount) {
    const std::string shared = path("shared.dll");
    make_folder("shared.dll");
    change_shared_count(shared.c_str(), CountDirection::up);
    EXPECT_EQ(replay("g," + shared + "\n"), kWorkerFinished);
    EXPECT_TRUE(UninstallAnswers::shared_questions.empty());
    EXPECT_EQ(change_shared_count(shared.c_str(), CountDirection::down), 0u);
    EXPECT_EQ(list_texts(g_state.leftover_folders), std::vector<std::string>{shared});
}

// A link planted on the way to a file or folder of the log points at someone
// else's files: nothing is deleted through it, and it is never offered as a
// leftover.
TEST_F(RemovalGuardsTest, PlantedLinkIsNeverFollowed) {
    const struct {
        const char* linked;  // the folder that became a link
        const char* body;    // %s is the scratch folder
    } cases[] = {
        {"App\\data", "a,%s\\App\na,%s\\App\\data\nb,%s\\App\\data\\readme.txt\nh,%s\\App\\data\\Demo.lnk\n"},
        {"App", "a,%s\\App\nb,%s\\App\\readme.txt\na,%s\\App\\data\nb,%s\\App\\data\\readme.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked);
        remove_folder_tree(path("App"));
        make_folder("Theirs");
        make_folder("Theirs\\data");
        for (const char* file : {"Theirs\\readme.txt", "Theirs\\Demo.lnk", "Theirs\\data\\readme.txt"}) make_file(file);
        if (std::string(c.linked) != "App") make_folder("App");
        DirectoryLink link(path(c.linked), path("Theirs"));
        if (!is_link(link.path)) GTEST_SKIP() << "no directory links here";
        std::string body = c.body;
        for (size_t at; (at = body.find("%s")) != std::string::npos;) body.replace(at, 2, root);
        strlist_clear(g_state.leftover_folders);
        EXPECT_EQ(replay(body), kWorkerFinished);
        for (const char* file : {"Theirs\\readme.txt", "Theirs\\Demo.lnk", "Theirs\\data\\readme.txt"}) {
            EXPECT_TRUE(exists(path(file))) << file;
        }
        for (const std::string& folder : list_texts(g_state.leftover_folders)) EXPECT_NE(folder, link.path);
        EXPECT_TRUE(list_texts(g_state.restart_deletions).empty());
    }
}

// The system's own folders may be links, as Wine makes the user's: a
// shortcut there goes as usual.
TEST_F(RemovalGuardsTest, ShortcutInALinkedSystemFolderIsRemoved) {
    char profile[MAX_PATH] = "";
    GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH);
    const std::string desktop = std::string(profile) + "\\Desktop";
    if (!is_link(desktop)) GTEST_SKIP() << "the desktop is no link here";
    ASSERT_GE(strlist_find(g_state.folder_paths, desktop.c_str(), 0, 0), 0) << "the desktop is no system folder";
    const std::string shortcut = desktop + "\\CarrowGuard.lnk";
    write_text_file(shortcut, "link");
    EXPECT_EQ(replay("h," + shortcut + "\n"), kWorkerFinished);
    EXPECT_FALSE(exists(shortcut));
}

// Wine shows the root of its host drive as a link; a path there is no path
// through a planted link.
TEST_F(RemovalGuardsTest, FileBelowALinkedDriveRootIsRemoved) {
    if (!is_link("Z:\\")) GTEST_SKIP() << "no linked drive root here";
    const std::string file = "Z:\\tmp\\carrow-removal-drive-" + std::to_string(GetCurrentProcessId()) + ".txt";
    write_text_file(file, "ours");
    ASSERT_TRUE(exists(file));
    EXPECT_EQ(replay("b," + file + "\n"), kWorkerFinished);
    EXPECT_FALSE(exists(file));
}

// A root, or a first-level key below it, is never deleted with its subkeys;
// the classes root's first-level keys are the associations' own.
TEST_F(RemovalGuardsTest, RootsAndFirstLevelKeysKeepTheirSubkeys) {
    const struct {
        const char* line;
        HKEY root;
        const char* key;  // made with a subkey before the line
        bool deleted;
    } cases[] = {
        {"e,1,\\\\,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,1,,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,1,CarrowGuard,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,1,\\CarrowGuard\\,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,1,CarrowGuard\\\\,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,0x1,\\\\CarrowGuard,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner", false},
        {"e,1,CarrowGuard\\Inner,1\n", HKEY_CURRENT_USER, "CarrowGuard\\Inner\\Deep", true},
        {"e,0,.carrowguard,1\n", HKEY_CLASSES_ROOT, ".carrowguard\\ShellNew", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(write_registry_value(c.root, c.key, "Value", REG_SZ, "x", 2), ERROR_SUCCESS);
        replay(c.line);
        void* data = read_registry_value(c.root, c.key, "Value", nullptr);
        EXPECT_EQ(data == nullptr, c.deleted);
        heap_free(data);
    }
    delete_registry_key(HKEY_CURRENT_USER, "CarrowGuard", true);
    delete_registry_key(HKEY_CLASSES_ROOT, ".carrowguard", true);
}

class RemovalOrderTest : public UninstallTest {};

TEST_F(RemovalOrderTest, TheUninstallersOwnLinesGoInTheirOwnPass) {
    OwnLines own = {};
    note_own_lines(own, "C:\\Product\\uninstall.log");
    const std::string key = std::string(kUninstallKeyPrefix) + "Product";
    const std::string registration = "2," + key + ",1", other_product = "2," + key + "2,1",
                      value = "2," + key + ",DisplayName";
    const struct {
        LogLine line;
        RemovalPass pass;
    } cases[] = {
        {{'b', "C:\\Product\\uninstall.exe"}, RemovalPass::uninstaller},
        {{'b', "c:\\product\\UNINSTALL.LOG"}, RemovalPass::uninstaller},
        {{'b', "C:\\Product\\uninstall.exe.bak"}, RemovalPass::uninstaller},
        {{'b', "C:\\Product\\app.exe"}, RemovalPass::product},
        {{'b', "C:\\Other\\uninstall.exe"}, RemovalPass::product},
        {{'h', "C:\\Product\\uninstall.lnk"}, RemovalPass::product},
        {{'e', registration.c_str()}, RemovalPass::uninstaller},
        {{'e', other_product.c_str()}, RemovalPass::uninstaller},
        {{'e', "1,Software\\Product,1"}, RemovalPass::product},
        {{'c', value.c_str()}, RemovalPass::product},
        {{'a', "C:\\Product"}, RemovalPass::folders},
        {{'a', "C:\\Product\\"}, RemovalPass::folders},
        {{'z', ""}, RemovalPass::product},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int(pass_of_line(c.line, own)), int(c.pass)) << c.line.kind << "," << c.line.text;
    }
    forget_own_lines(own);
}

// The product's files go while the uninstaller, its log and its
// registration are all still there; the folder holding them goes at the end.
std::string g_own_files[2];
std::string g_registration;
bool g_own_lines_were_there = false;

int note_own_lines_at_question(HWND, const char*, const char*) {
    void* data = read_registry_value(HKEY_LOCAL_MACHINE, g_registration.c_str(), "DisplayName", nullptr);
    g_own_lines_were_there = exists(g_own_files[0]) && exists(g_own_files[1]) && data;
    heap_free(data);
    return kSharedFileYes;
}

TEST_F(RemovalGuardsTest, UninstallerLogAndRegistrationGoLast) {
    make_folder("Product");
    make_file("Product\\app.exe");
    make_file("Product\\shared.dll");
    g_own_files[0] = path("Product\\uninstall.exe");
    g_own_files[1] = path("Product\\uninstall.log");
    for (const std::string& file : g_own_files) write_text_file(file, "own");
    const std::string shared = path("Product\\shared.dll");
    change_shared_count(shared.c_str(), CountDirection::up);
    heap_free(g_state.product_name);
    g_state.product_name = heap_copy_text("CarrowOrder");
    heap_free(g_state.install_log_path);
    g_state.install_log_path = heap_copy_text(g_own_files[1].c_str());
    g_registration = std::string(kUninstallKeyPrefix) + "CarrowOrder";
    ASSERT_EQ(write_registry_value(HKEY_LOCAL_MACHINE, g_registration.c_str(), "DisplayName", REG_SZ, "x", 2),
              ERROR_SUCCESS);
    g_shared_file_question = note_own_lines_at_question;
    g_own_lines_were_there = false;
    EXPECT_EQ(replay("a," + path("Product") + "\nb," + path("Product\\app.exe") + "\nb," + g_own_files[0] +
                     "\nb," + g_own_files[1] + "\ng," + shared + "\ne,2," + g_registration + ",1\n"),
              kWorkerFinished);
    EXPECT_TRUE(g_own_lines_were_there);
    EXPECT_FALSE(exists(path("Product")));
    EXPECT_TRUE(list_texts(g_state.leftover_folders).empty());
    void* data = read_registry_value(HKEY_LOCAL_MACHINE, g_registration.c_str(), "DisplayName", nullptr);
    EXPECT_EQ(data, nullptr);
    heap_free(data);
}

}  // namespace
