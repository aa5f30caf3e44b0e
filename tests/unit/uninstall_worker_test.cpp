// The uninstall worker over log bodies: what each line kind removes and
// keeps, paths with commas, files in use, shared files and their question,
// registry errors, leftover folders, a quit request and damaged bodies.
#include <algorithm>

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "engine/shared_counts.h"
#include "engine/work_gate.h"
#include "frame/registry.h"
#include "uninstall/leftover_folders.h"
#include "uninstall_test_support.h"

// Static members need one definition outside the class. The tests fill the first two queues before
// a replay, and read the recorded questions after it.
std::deque<int> UninstallAnswers::message_boxes;
std::deque<int> UninstallAnswers::shared_files;
std::vector<std::string> UninstallAnswers::shared_questions;

namespace {

constexpr char kSharedCountsKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// Root number written into the second field of registry lines. It has to be the worker's number
// for HKEY_CURRENT_USER, because the helpers below look for the results there.
constexpr int kCurrentUserRoot = 1;

// Any failure to open counts as absent, a denied access as much as a missing key.
bool key_exists(const std::string& key) {
    HKEY handle;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// The pointer is only compared with null after the free, never read through.
bool value_exists(const std::string& key, const char* name) {
    void* data = read_registry_value(HKEY_CURRENT_USER, key.c_str(), name, nullptr);
    heap_free(data);
    return data != nullptr;
}

// The size 2 counts the terminating zero of "x". Tests pass subkeys they have not created, so they
// rely on the write creating the key. A failed ASSERT returns from this helper only, and the
// calling test goes on.
void write_value(const std::string& key, const char* name) {
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, "x", 2), ERROR_SUCCESS);
}

// An absent value reads as 0, so a caller cannot tell a count that was deleted from one stored as
// 0.
DWORD shared_count(const std::string& file) {
    void* data = read_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str(), nullptr);
    DWORD count = data ? *static_cast<DWORD*>(data) : 0;
    heap_free(data);
    return count;
}

// Starts from no value and counts up through the engine's own function, so the value has the form
// the engine writes. A count of 2 is a delete and two steps up; a count of 0 just leaves the value
// absent.
void set_shared_count(const std::string& file, DWORD count) {
    delete_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str());
    for (DWORD i = 0; i < count; ++i) change_shared_count(file.c_str(), CountDirection::up);
}

// The rest must bring its own leading comma: root_line('c', "K", ",Ours") gives "c,1,K,Ours" and a
// line feed.
std::string root_line(char kind, const std::string& key, const std::string& rest = "") {
    return std::string(1, kind) + "," + std::to_string(kCurrentUserRoot) + "," + key + rest + "\n";
}

class UninstallWorkerTest : public UninstallTest {
protected:
    // The counts live in a machine-wide key, outside the test's folder, so they are deleted here
    // by name. This also runs after a failed ASSERT, provided the test listed its files before
    // setting their counts.
    void TearDown() override {
        for (const std::string& file : shared_files) delete_registry_value(HKEY_LOCAL_MACHINE, kSharedCountsKey, file.c_str());
        UninstallTest::TearDown();
    }
    // Full paths whose counts TearDown deletes. Not to be confused with
    // UninstallAnswers::shared_files, the queue of answers to the shared-file question.
    std::vector<std::string> shared_files;
};

// Files, folders only when empty, a shortcut, values, keys with and without
// the subkeys flag, in the order the install worker records them.
TEST_F(UninstallWorkerTest, EveryLineKindRemovesWhatItLists) {
    ScratchRegistryKey scratch("CarrowUninstall");
    // Flat loses its only value and then goes itself. Tree and Guarded both hold a subkey, but
    // only Tree's line carries the subkeys flag, so Guarded must survive.
    const std::string flat = scratch.path() + "\\Flat", tree = scratch.path() + "\\Tree",
                      guarded = scratch.path() + "\\Guarded";
    write_value(scratch.path(), "Ours");
    write_value(scratch.path(), "Theirs");
    write_value(flat, "Setting");
    write_value(tree + "\\Inner", "Deep");
    write_value(guarded + "\\Inner", "Deep");
    make_folder("App");
    make_folder("App\\Data");
    make_file("App\\program.exe");
    make_file("App\\Data\\settings.ini");
    make_file("App\\Demo.lnk");
    make_folder("Kept");
    make_file("Kept\\user.txt");

    // Line kinds here: a is a folder, b a file, h a shortcut, e a registry key, c a registry
    // value. The worker goes from the last line to the first, so App, listed first, is tried after
    // its files and its Data folder are gone, and Flat after its value. Gone was never created.
    std::string body = "a," + path("App") + "\n" + "a," + path("App\\Data") + "\n" + "b," + path("App\\program.exe") +
                       "\n" + "b," + path("App\\Data\\settings.ini") + "\n" + "a," + path("Kept") + "\n" + "a," + path("Gone") + "\n" + "h," +
                       path("App\\Demo.lnk") + "\n" + root_line('e', flat) + root_line('c', flat, ",Setting") +
                       root_line('e', tree, ",1") + root_line('e', guarded) + root_line('c', scratch.path(), ",Ours");
    EXPECT_EQ(replay(body), kWorkerFinished);

    EXPECT_FALSE(exists(path("App")));
    EXPECT_TRUE(exists(path("Kept\\user.txt")));
    // Kept still holds a file no line lists, so it is reported. Gone does not exist and must not
    // appear as a leftover.
    EXPECT_EQ(list_texts(g_state.leftover_folders), std::vector<std::string>{path("Kept")});
    EXPECT_FALSE(value_exists(scratch.path(), "Ours"));
    EXPECT_TRUE(value_exists(scratch.path(), "Theirs"));
    EXPECT_FALSE(key_exists(flat));
    EXPECT_FALSE(key_exists(tree));
    // A key with subkeys and no flag stays whole, and the check on shown messages below makes sure
    // this is not reported as an error.
    EXPECT_TRUE(value_exists(guarded + "\\Inner", "Deep"));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(list_texts(g_state.restart_deletions).empty());
    // A wait of zero only polls the event: it must already be set when the replay returns.
    EXPECT_EQ(WaitForSingleObject(g_state.uninstall_done, 0), DWORD(WAIT_OBJECT_0));
}

// The fields are split at every comma; a path line must act on the whole path,
// not on the folder its first part happens to name.
TEST_F(UninstallWorkerTest, PathWithCommaIsTakenWhole) {
    // Data and Foo are decoys, the names left if a path were cut at its comma. A cut folder line
    // would find Foo not empty and list it as a leftover, which the last check would catch.
    make_file("Data");
    make_file("Data, old.txt");
    make_folder("Foo");
    make_file("Foo\\keep.txt");
    make_folder("Foo, Inc");
    make_file("Foo, Inc\\tool.lnk");
    std::string body = "a," + path("Foo, Inc") + "\n" + "b," + path("Data, old.txt") + "\n" + "h," +
                       path("Foo, Inc\\tool.lnk") + "\n";
    EXPECT_EQ(replay(body), kWorkerFinished);
    EXPECT_FALSE(exists(path("Foo, Inc")));
    EXPECT_FALSE(exists(path("Data, old.txt")));
    EXPECT_TRUE(exists(path("Data")));
    EXPECT_TRUE(exists(path("Foo\\keep.txt")));
    EXPECT_TRUE(list_texts(g_state.leftover_folders).empty());
}

// Both the whole path and its cut form start with a count of 1. The question is answered with Yes
// and the file goes, while the count of the cut path must still be 1, which shows that the count
// was looked up by the whole path.
TEST_F(UninstallWorkerTest, SharedCommaPathCountsTheWholePath) {
    make_folder("Foo, Inc");
    make_file("Foo, Inc\\shared.dll");
    const std::string whole = path("Foo, Inc\\shared.dll"), cut = path("Foo");
    shared_files = {whole, cut};
    set_shared_count(whole, 1);
    set_shared_count(cut, 1);
    UninstallAnswers::shared_files = {kSharedFileYes};
    replay("g," + whole + "\n");
    EXPECT_FALSE(exists(whole));
    EXPECT_EQ(shared_count(cut), 1u);
}

// An end launch line runs its program at removal, waiting for it when its
// wait field is empty.
TEST_F(UninstallWorkerTest, EndLaunchLineRunsItsProgram) {
    // The marker is read as soon as the replay returns, so the check also depends on the worker
    // having waited for the program.
    replay("d," + wine_path(CARROW_MARKER_PROGRAM) + "," + path("marker.txt") + ",,\n");
    EXPECT_EQ(read_file(path("marker.txt")), "ran 5\n");
}

// One row of the in-use test. Without a window nothing is asked. With one, IDYES leads to another
// try and, as the file is still held, another question, while IDNO ends it: IDYES then IDNO makes
// 2 questions.
struct InUseCase {
    const char* name;
    bool with_window;
    std::vector<int> answers;
    size_t questions;
};

class UninstallWorkerInUseTest : public UninstallWorkerTest, public ::testing::WithParamInterface<InUseCase> {};

// Held open without sharing by the test: every try fails, so the file waits
// for the restart, after as many questions as the user answered with Yes.
TEST_P(UninstallWorkerInUseTest, FileInUseGoesToRestartList) {
    const InUseCase& row = GetParam();
    make_file("busy.dll");
    // A share mode of 0 refuses every other open, including the one a deletion needs, for as long
    // as this handle lives.
    HANDLE held = CreateFileA(path("busy.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HWND window = row.with_window ? make_owner_window() : nullptr;
    ASSERT_EQ(window != nullptr, row.with_window);
    UninstallAnswers::message_boxes.assign(row.answers.begin(), row.answers.end());
    replay("b," + path("busy.dll") + "\n", window);
    // Closed only after the replay, so that each of the worker's tries meets the held file.
    CloseHandle(held);
    if (window) DestroyWindow(window);

    ASSERT_EQ(shown().size(), row.questions);
    for (const ShownMessage& message : shown()) {
        EXPECT_EQ(message.caption, "Deleting File");
        EXPECT_EQ(message.owner, window);
        EXPECT_EQ(message.style, UINT(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_NE(message.text.find("The file " + path("busy.dll") + " \nis currently in use"), std::string::npos);
    }
    // Exactly one entry, however many tries were made.
    EXPECT_EQ(list_texts(g_state.restart_deletions), std::vector<std::string>{path("busy.dll")});
}

// The last argument turns each row's name into the test name's suffix, so names must be unique
// within the suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(UninstallWorkerInUse, UninstallWorkerInUseTest,
                         ::testing::Values(InUseCase{"silent", false, {}, 0}, InUseCase{"give_up", true, {IDNO}, 1},
                                           InUseCase{"retry_then_give_up", true, {IDYES, IDNO}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row of the deletion test. As attributes of 0 mean that no file is made, an ordinary file
// needs some nonzero attribute, and the rows use FILE_ATTRIBUTE_ARCHIVE.
struct DeletionCase {
    const char* name;
    const char* file;
    DWORD attributes;  // 0: no file at all
    DWORD holder_sharing;  // the test holds the file open so, unless 0
};

class UninstallWorkerDeletionTest : public UninstallWorkerTest, public ::testing::WithParamInterface<DeletionCase> {};

// Whatever the file's attributes, or when it is gone already, the line ends
// without a question and without a restart entry. A file whose holder lets it
// be deleted is deleted: it goes when its holder closes it.
TEST_P(UninstallWorkerDeletionTest, FileGoesWithoutQuestion) {
    const DeletionCase& row = GetParam();
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.attributes) {
        make_file(row.file);
        ASSERT_TRUE(SetFileAttributesA(path(row.file).c_str(), row.attributes));
    }
    if (row.holder_sharing) {
        held = CreateFileA(path(row.file).c_str(), GENERIC_READ, row.holder_sharing, nullptr, OPEN_EXISTING, 0,
                           nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    // The window matters: without one the worker asks nothing about a file in use, and the check
    // for no messages would prove little.
    HWND window = make_owner_window();
    replay("b," + path(row.file) + "\n", window);
    // Must come before the existence check, since a file deleted while open can keep its name
    // until the last handle is closed.
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    DestroyWindow(window);

    EXPECT_FALSE(exists(path(row.file)));
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(list_texts(g_state.restart_deletions).empty());
}

// The two missing rows differ in what Windows reports: file not found for the first, path not
// found for the second, whose folder does not exist either. Both must count as already gone.
INSTANTIATE_TEST_SUITE_P(
    UninstallWorkerDeletion, UninstallWorkerDeletionTest,
    ::testing::Values(DeletionCase{"plain", "file.dll", FILE_ATTRIBUTE_ARCHIVE, 0},
                      DeletionCase{"read_only", "file.dll", FILE_ATTRIBUTE_READONLY, 0},
                      DeletionCase{"read_only_hidden_system", "file.dll",
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0},
                      DeletionCase{"missing", "file.dll", 0, 0},
                      DeletionCase{"missing_folder", "Gone\\file.dll", 0, 0},
                      DeletionCase{"held_sharing_delete", "file.dll", FILE_ATTRIBUTE_ARCHIVE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}),
    [](const auto& info) { return std::string(info.param.name); });

// A file listed in pending_targets is neither deleted now nor put on the restart list. The list
// holds the name in other letter case, so the match has to ignore case.
TEST_F(UninstallWorkerTest, PendingReplacementIsLeftAlone) {
    make_file("replaced.dll");
    strlist_append(g_state.pending_targets, path("REPLACED.dll").c_str());
    replay("b," + path("replaced.dll") + "\n");
    EXPECT_TRUE(exists(path("replaced.dll")));
    EXPECT_TRUE(list_texts(g_state.restart_deletions).empty());
}

// One row of the shared-file test, applied to two files that start with the same count. The
// confirmations answer the message box that follows a "yes to all".
struct SharedCase {
    const char* name;
    DWORD count;
    std::vector<int> question_answers;
    std::vector<int> confirmations;
    size_t questions;  // shared-file questions asked over the two files
    bool one_removed;
    bool two_removed;
    DWORD counts_left;    // of each file
};

class UninstallWorkerSharedTest : public UninstallWorkerTest, public ::testing::WithParamInterface<SharedCase> {};

// Two shared files; one.dll's line comes last, so it is asked about first.
TEST_P(UninstallWorkerSharedTest, SharedFilesFollowCountAndAnswers) {
    const SharedCase& row = GetParam();
    make_file("one.dll");
    make_file("two.dll");
    shared_files = {path("one.dll"), path("two.dll")};
    for (const std::string& file : shared_files) set_shared_count(file, row.count);
    UninstallAnswers::shared_files.assign(row.question_answers.begin(), row.question_answers.end());
    UninstallAnswers::message_boxes.assign(row.confirmations.begin(), row.confirmations.end());

    // No window is needed for these questions; the answers are taken from the queues in the order
    // the files come up, one.dll first.
    replay("g," + path("two.dll") + "\ng," + path("one.dll") + "\n");

    EXPECT_EQ(UninstallAnswers::shared_questions.size(), row.questions);
    EXPECT_EQ(!exists(path("one.dll")), row.one_removed);
    EXPECT_EQ(!exists(path("two.dll")), row.two_removed);
    // The count drops by one whatever the answer, so even a file kept by No ends at 0.
    for (const std::string& file : shared_files) EXPECT_EQ(shared_count(file), row.counts_left);
    // One message box for each queued confirmation and no others.
    EXPECT_EQ(shown().size(), row.confirmations.size());
    for (const ShownMessage& message : shown()) {
        EXPECT_EQ(message.caption, "Confirm Operation");
        EXPECT_EQ(message.style, UINT(MB_YESNO | MB_ICONQUESTION));
    }
}

// With a count of 2 each file drops to 1 and stays, with no question. A confirmed "yes to all" on
// one.dll also covers two.dll, so 1 question is asked. If the confirmation is refused, one.dll is
// still removed, but two.dll gets its own question, here answered with No: 2 questions, one file
// gone.
INSTANTIATE_TEST_SUITE_P(
    UninstallWorkerShared, UninstallWorkerSharedTest,
    ::testing::Values(SharedCase{"still_used", 2, {}, {}, 0, false, false, 1},
                      SharedCase{"yes", 1, {kSharedFileYes, kSharedFileYes}, {}, 2, true, true, 0},
                      SharedCase{"no", 1, {kSharedFileNo, kSharedFileNo}, {}, 2, false, false, 0},
                      SharedCase{"yes_to_all", 1, {kSharedFileYesToAll}, {IDYES}, 1, true, true, 0},
                      SharedCase{"yes_to_all_unconfirmed", 1, {kSharedFileYesToAll, kSharedFileNo}, {IDNO}, 2,
                                 true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the wording is checked, so no answer is queued. The path must be split into the bare name
// and its folder, the folder shown without a closing backslash.
TEST_F(UninstallWorkerTest, SharedQuestionNamesFileAndFolder) {
    make_file("one.dll");
    shared_files = {path("one.dll")};
    set_shared_count(path("one.dll"), 1);
    replay("g," + path("one.dll") + "\n");
    ASSERT_EQ(UninstallAnswers::shared_questions.size(), 1u);
    EXPECT_NE(UninstallAnswers::shared_questions[0].find("\n\nFile name: one.dll\nLocated in: " + root + "\n\n"),
              std::string::npos);
}

// Not-found is no error; any other failure is reported, each on its own, and
// the walk goes on.
TEST_F(UninstallWorkerTest, RegistryErrorsAreReportedOneByOne) {
    ScratchRegistryKey scratch("CarrowUninstallErrors");
    write_value(scratch.path(), "Ours");
    // Root number 9 makes both deletions under it fail with something other than not-found. Taken
    // from the end: the missing value and the missing key pass silently, the bad key gives the
    // first message, Ours is deleted, and the bad value gives the second. That is why the key's
    // message is expected at index 0.
    std::string body = "c,9,Software\\Bad,Value\n" + root_line('c', scratch.path(), ",Ours") + "e,9,Software\\Bad\n" +
                       root_line('e', scratch.path() + "\\Missing") + root_line('c', scratch.path(), ",Missing");
    replay(body);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].caption, "Deleting Registry Key");
    // rfind from position 0 compared with 0 is a test for a prefix, so whatever text follows the
    // first line is left unchecked.
    EXPECT_EQ(shown()[0].text.rfind("Error deleting registry key '\\Software\\Bad'.\n", 0), 0u);
    EXPECT_EQ(shown()[1].caption, "Deleting Registry Value");
    EXPECT_EQ(shown()[1].text.rfind("Error deleting registry value 'Value' in the key '\\Software\\Bad'.\n", 0), 0u);
    for (const ShownMessage& message : shown()) EXPECT_EQ(message.style, UINT(MB_OK | MB_ICONERROR));
    // Ours lies between the two failing lines, so its removal shows that the first error did not
    // stop the walk.
    EXPECT_FALSE(value_exists(scratch.path(), "Ours"));
}

// One row of the damaged-body test. The body is a std::string so that it can carry a zero byte,
// and an @ in it stands for the path of cut.txt, which is known only at run time.
struct DamagedBodyCase {
    const char* name;
    std::string body;
    DWORD result;
};

class UninstallWorkerDamagedTest : public UninstallWorkerTest, public ::testing::WithParamInterface<DamagedBodyCase> {};

// Whatever the body holds, the worker ends, and a cut last line is never acted on.
TEST_P(UninstallWorkerDamagedTest, DamagedBodyEndsCleanly) {
    const DamagedBodyCase& row = GetParam();
    make_file("cut.txt");
    std::string body = row.body;
    // Only the first @ is replaced, so a row can name the file once.
    size_t at = body.find("@");
    if (at != std::string::npos) body.replace(at, 1, path("cut.txt"));
    EXPECT_EQ(replay(body), row.result);
    EXPECT_TRUE(exists(path("cut.txt")));
    // The event is set after a walk over the lines, but stays unset when the body had no complete
    // line.
    EXPECT_EQ(WaitForSingleObject(g_state.uninstall_done, 0), DWORD(row.result == kWorkerNoLines ? WAIT_TIMEOUT : WAIT_OBJECT_0));
}

// A line counts only with its line feed: "b,@" alone is as good as empty, while "x" and a line
// feed before it give one complete, unknown line and so a finished walk. The zero byte is built by
// length, as a literal would end there. The long rows try a path of over 100000 characters, 70000
// commas in one line and a root number of 50000 digits, far beyond an int.
INSTANTIATE_TEST_SUITE_P(
    UninstallWorkerDamaged, UninstallWorkerDamagedTest,
    ::testing::Values(DamagedBodyCase{"empty", "", kWorkerNoLines},
                      DamagedBodyCase{"no_line_feed", "b,@", kWorkerNoLines},
                      DamagedBodyCase{"last_line_cut", "x\nb,@", kWorkerFinished},
                      DamagedBodyCase{"short_and_unknown", "\n\na\nb\nb,\nz,1,2,3\n", kWorkerFinished},
                      DamagedBodyCase{"zero_byte", std::string(1, 'b') + std::string(1, '\0') + ",@\n", kWorkerFinished},
                      DamagedBodyCase{"very_long_lines", "b,C:\\" + std::string(100000, 'x') + "\nc,9," +
                                                             std::string(70000, ',') + "\ne," + std::string(50000, '7') + "\n",
                                      kWorkerFinished}),
    [](const auto& info) { return std::string(info.param.name); });

// The stop is ordered for the test's own thread before the replay begins. The result is
// kWorkerFinished, the same as for a full walk; only the event, left unset here, tells the two
// apart.
TEST_F(UninstallWorkerTest, QuitBeforeTheFirstLineRemovesNothing) {
    make_file("kept.txt");
    HWND window = make_owner_window();
    ASSERT_NE(window, nullptr);
    order_worker_stop(GetCurrentThreadId());
    EXPECT_EQ(replay("b," + path("kept.txt") + "\n", window), kWorkerFinished);
    DestroyWindow(window);
    EXPECT_TRUE(exists(path("kept.txt")));
    EXPECT_EQ(WaitForSingleObject(g_state.uninstall_done, 0), DWORD(WAIT_TIMEOUT));
}

// With a window the leftovers are made ready for the tree: outermost only,
// sorted.
TEST_F(UninstallWorkerTest, LeftoversAreReducedForTheWindow) {
    for (const char* folder : {"B", "B\\Inner", "a", "a\\Deep", "a\\Deep\\Deeper"}) make_folder(folder);
    for (const char* file : {"B\\Inner\\x.txt", "a\\Deep\\Deeper\\y.txt"}) make_file(file);
    std::string body;
    // Parents are listed before their children, so the walk from the end tries the deepest folders
    // first. The two files keep all five folders from being empty, which gives five leftovers to
    // reduce.
    for (const char* folder : {"a", "B", "a\\Deep", "B\\Inner", "a\\Deep\\Deeper"}) body += "a," + path(folder) + "\n";
    HWND window = make_owner_window();
    ASSERT_NE(window, nullptr);
    replay(body, window);
    DestroyWindow(window);
    // In byte order B would come before a, so this order also shows that sorting ignores case.
    EXPECT_EQ(list_texts(g_state.leftover_folders), (std::vector<std::string>{path("a"), path("B")}));
}

// Input folders and the list expected after reduction, in order.
struct LeftoverCase {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> reduced;
};

// Calls the reduction directly on a list, with no log body and no folders on disk.
class LeftoverFoldersTest : public StartedStubTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverFoldersTest, OutermostFoldersSortedByText) {
    StrList folders = {};
    ASSERT_TRUE(strlist_create(folders));
    for (const std::string& folder : GetParam().folders) strlist_append(folders, folder.c_str());
    // Works in place: the same list is read back, and the test still owns and destroys it.
    reduce_leftover_folders(folders);
    EXPECT_EQ(list_texts(folders), GetParam().reduced);
    strlist_destroy(folders);
}

// A folder is dropped when another entry is its parent at some level, compared without case, and
// the entry kept retains its own spelling. App2 only shares its first letters with App, with no
// backslash after them, so both stay. D:\c\x stays because no folder above it is listed.
INSTANTIATE_TEST_SUITE_P(
    LeftoverFolders, LeftoverFoldersTest,
    ::testing::Values(LeftoverCase{"empty", {}, {}},
                      LeftoverCase{"nested_in_any_case", {"C:\\App\\Sub", "c:\\app", "C:\\APP\\Sub\\Deep"}, {"c:\\app"}},
                      LeftoverCase{"same_start_is_no_nesting", {"C:\\App2", "C:\\App"}, {"C:\\App", "C:\\App2"}},
                      LeftoverCase{"sorted_without_case", {"C:\\b", "C:\\A", "D:\\c\\x", "C:\\a\\y"},
                                   {"C:\\A", "C:\\b", "D:\\c\\x"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Globals, since a window procedure has no access to the test object. Windows calls it on the
// thread that owns the control, so the worker's thread never touches this list directly.
std::vector<WPARAM> g_progress_positions;
// The bar's own procedure, to which record_progress hands every message.
WNDPROC g_progress_procedure = nullptr;

// Notes each position set and then passes the message on, so the bar still behaves as usual.
LRESULT CALLBACK record_progress(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == PBM_SETPOS) g_progress_positions.push_back(wparam);
    return CallWindowProcA(g_progress_procedure, window, message, wparam, lparam);
}

// For a child window the menu argument carries the control's id. The code that shows the removal
// is given only the parent window, so the ids the test passes must stay those it looks up.
HWND add_control(HWND parent, const char* window_class, int id, int top) {
    return CreateWindowExA(0, window_class, "", WS_CHILD | WS_VISIBLE, 0, top, 300, 16, parent,
                           reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
}

// The worker on a thread of its own beside the window's, whose timer shows
// what the worker leaves, until the worker has ended.
void replay_beside_window(HWND window) {
    // Started before the worker, so that the display is in place when the first line is worked on.
    start_showing_removal(window);
    HANDLE worker = CreateThread(nullptr, 0, uninstall_worker, window, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    MSG message;
    // With one handle, WAIT_OBJECT_0 means the worker has ended and the next value means that
    // messages have arrived. They must be dispatched for the timer to run and for calls from the
    // worker to the window to be answered. The queue is emptied each time, because the wait does
    // not wake again for messages already seen. Nothing is dispatched after the worker ends, so
    // the final state must be shown by then.
    while (MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    CloseHandle(worker);
}

// Six lines, each after a sixth of the pauses: the bar moves in sixths of
// 100 as the window's timer finds them, and the lines show what they do.
TEST_F(UninstallWorkerTest, WindowShowsProgressAndStatus) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 320, 80, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    HWND status_line = add_control(window, "STATIC", 1003, 0);
    HWND file_line = add_control(window, "STATIC", 1004, 20);
    HWND progress = add_control(window, PROGRESS_CLASSA, 1023, 40);
    ASSERT_NE(progress, nullptr);
    // The list is a global and could hold positions from an earlier run in the same process.
    g_progress_positions.clear();
    // The replacement must be in place before the replay, or the first positions would be missed.
    g_progress_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(progress, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record_progress)));
    make_file("f.txt");
    // The five z lines are of no known kind but still count as steps. The file's line is first in
    // the body and so is worked on last, which leaves its texts in the two lines when the worker
    // ends.
    use_body("b," + path("f.txt") + "\nz\nz\nz\nz\nz\n");
    replay_beside_window(window);

    // A timer step late by a whole pause would drop a position, never reorder one.
    const std::vector<WPARAM> sixths = {16, 33, 50, 66, 83, 100};
    // The expected positions are 100 * n / 6 rounded down, so 100 / 6 gives 16 and 200 / 6 gives
    // 33. More than one must be seen, or the bar would merely have jumped to the end.
    ASSERT_GT(g_progress_positions.size(), 1u);
    EXPECT_TRUE(std::is_sorted(g_progress_positions.begin(), g_progress_positions.end()));
    // Needs both lists sorted. Positions may be missing from the record, but a value outside the
    // sixths, or the same one recorded twice, fails.
    EXPECT_TRUE(std::includes(sixths.begin(), sixths.end(), g_progress_positions.begin(), g_progress_positions.end()));
    EXPECT_EQ(g_progress_positions.back(), 100u);
    char text[MAX_PATH] = {};
    GetWindowTextA(status_line, text, sizeof(text));
    EXPECT_STREQ(text, "Deleting files...");
    GetWindowTextA(file_line, text, sizeof(text));
    EXPECT_NE(std::string(text).find("f.txt"), std::string::npos);
    DestroyWindow(window);
}

}  // namespace
