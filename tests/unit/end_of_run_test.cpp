// The end of a run: which messages it shows, with which styles, when it
// restarts (a restart that is only recorded), which page lists it runs and
// what the uninstaller leaves for the next restart.
#include <gtest/gtest.h>

#include "engine/restart_replacement.h"
#include "format/exit_codes.h"
#include "format/script_format.h"
#include "frame/variables.h"
#include "package/languages.h"
#include "program/end_of_run.h"
#include "program/uninstaller_start.h"
#include "uninstall_test_support.h"
#include "wizard/page_procedure.h"

namespace {

constexpr uint16_t kLanguage = 9;
constexpr int kFinishPage = 11;
const uint8_t kMessageGroup = uint8_t(format::TextGroup::message);

// What the two replacement hooks record. The hooks are plain functions without an object to write
// to, so the members are static and SetUp has to reset them for each test.
struct Restarts {
    static int requests;
    // What record_restart reports back; FALSE plays a restart that the system refused.
    static BOOL result;
    static std::vector<std::string> deletions;
};
int Restarts::requests = 0;
BOOL Restarts::result = TRUE;
std::vector<std::string> Restarts::deletions;

BOOL record_restart() {
    ++Restarts::requests;
    return Restarts::result;
}

bool record_deletion(const char* source, const char* target) {
    // A null target stands for a deletion and is recorded as the bare path. A move would read
    // "source -> target" and so fail a comparison with plain file names.
    Restarts::deletions.push_back(std::string(source) + (target ? std::string(" -> ") + target : ""));
    return true;
}

class EndOfRunTest : public UninstallTest {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        // The hooks are global, so the previous ones are kept and put back in TearDown; otherwise
        // later tests in the same process would call the recorders.
        previous_restart_ = g_system_restart;
        g_system_restart = record_restart;
        previous_move_ = g_delayed_move;
        g_delayed_move = record_deletion;
        Restarts::requests = 0;
        Restarts::result = TRUE;
        Restarts::deletions.clear();
        set_current_language(kLanguage);
        // The stored texts keep their %s so that a test can tell whether it was filled in: the
        // reminder is expected as "message 10 Demo", with the product name, while the question
        // appears as "message 1 %s", just as stored.
        for (int index : {1, 5, 9, 10}) {
            store_text(kLanguage, kMessageGroup, index, ("message " + std::to_string(index) + " %s").c_str());
        }
        store_text(kLanguage, uint8_t(format::TextGroup::error), 29, "restart failed");
        g_state.setup_caption = heap_copy_text("Demo Setup");
        g_state.product_name = heap_copy_text("Demo");
    }
    void TearDown() override {
        g_system_restart = previous_restart_;
        g_delayed_move = previous_move_;
        UninstallTest::TearDown();
    }
    std::vector<std::string> shown_texts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& message : shown()) texts.push_back(message.text);
        return texts;
    }

private:
    SystemRestart previous_restart_ = nullptr;
    DelayedMove previous_move_ = nullptr;
};

// The rows are filled by position. The seven flags stand side by side, so two swapped values still
// compile and merely test something else.
struct InstallEndCase {
    const char* name;
    bool done, install_ok, finish_page, required, now, for_files, pending;
    int answer;
    std::vector<std::string> texts;
    UINT style;  // of the last message
    int restarts;
};

// With the finish page enabled, a restart wanted now happens without a question, and one not
// wanted now brings the reminder. Without that page, message 1 or 5 asks first and IDNO leaves the
// count at 0; a restart not wanted now passes in silence. Message 9 reports errors only without
// the finish page, and it comes before the question.
const InstallEndCase kInstallEndCases[] = {
    {"wizard_left_early", false, false, false, true, true, false, false, IDYES, {}, 0, 0},
    {"finish_page_restarts_at_once", true, true, true, true, true, false, false, IDYES, {}, 0, 1},
    {"finish_page_reminds", true, true, true, true, false, false, false, IDYES, {"message 10 Demo"},
     MB_SYSTEMMODAL, 0},
    {"no_finish_page_not_now", true, true, false, true, false, true, true, IDYES, {}, 0, 0},
    {"no_finish_page_asks_yes", true, true, false, true, true, false, true, IDYES, {"message 1 %s"},
     MB_SYSTEMMODAL | MB_YESNO | MB_ICONQUESTION, 1},
    {"no_finish_page_asks_for_files_no", true, true, false, true, true, true, true, IDNO, {"message 5 %s"},
     MB_SYSTEMMODAL | MB_YESNO | MB_ICONQUESTION, 0},
    {"for_files_without_pending", true, true, false, true, true, true, false, IDNO, {"message 1 %s"},
     MB_SYSTEMMODAL | MB_YESNO | MB_ICONQUESTION, 0},
    {"errors_without_finish_page", true, false, false, false, false, false, false, IDOK, {"message 9 %s"},
     MB_SYSTEMMODAL | MB_ICONEXCLAMATION, 0},
    {"errors_with_finish_page", true, false, true, false, false, false, false, IDOK, {}, 0, 0},
    {"errors_then_question", true, false, false, true, true, false, false, IDYES,
     {"message 9 %s", "message 1 %s"}, MB_SYSTEMMODAL | MB_YESNO | MB_ICONQUESTION, 1},
};

class EndOfRunInstallTest : public EndOfRunTest, public ::testing::WithParamInterface<InstallEndCase> {};

TEST_P(EndOfRunInstallTest, MessagesAndRestart) {
    const InstallEndCase& c = GetParam();
    // Left unset, the event means that the installation did not finish. In wizard_left_early that
    // alone suppresses both message and restart, although required and now are true.
    if (c.done) SetEvent(g_state.install_done);
    g_state.install_ok = c.install_ok;
    g_state.pages[kFinishPage].enabled = c.finish_page;
    g_state.restart_required = c.required;
    g_state.restart_now = c.now;
    g_state.restart_for_files = c.for_files;
    // Message 5 takes both this entry and restart_for_files. Either one alone gives message 1, as
    // no_finish_page_asks_yes and for_files_without_pending show.
    if (c.pending) strlist_append(g_state.pending_temp_names, "C:\\T\\CRW1.tmp");
    // Two answers, because errors_then_question shows two boxes.
    UninstallAnswers::message_boxes = {c.answer, c.answer};
    end_install_run();
    EXPECT_EQ(shown_texts(), c.texts);
    // Rows without messages have no last one, and back() must not be called on an empty vector.
    if (!shown().empty()) {
        EXPECT_EQ(shown().back().style, c.style);
        EXPECT_EQ(shown().back().caption, "Demo Setup");
    }
    EXPECT_EQ(Restarts::requests, c.restarts);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EndOfRunInstall, EndOfRunInstallTest, ::testing::ValuesIn(kInstallEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A background window keeps the boxes out of system-modal mode, also for the
// failure report after it was destroyed.
TEST_F(EndOfRunTest, BackgroundWindowIsDestroyedAndFailedRestartReported) {
    HWND background = make_owner_window();
    g_state.background_window = background;
    // One window plays both parts. Once end_install_run has destroyed it, the failure report must
    // not use its handle as owner, which is why a null owner is expected below.
    g_state.parent_window = background;
    SetEvent(g_state.install_done);
    g_state.install_ok = true;
    g_state.pages[kFinishPage].enabled = true;
    g_state.restart_required = g_state.restart_now = true;
    Restarts::result = FALSE;
    end_install_run();
    EXPECT_FALSE(IsWindow(background));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].owner, nullptr);
    EXPECT_EQ(shown()[0].text, "restart failed");
    EXPECT_EQ(shown()[0].caption, "Demo Setup");
    EXPECT_EQ(shown()[0].style, UINT(MB_ICONHAND | MB_YESNO));
}

// Each page's launch list leaves a marker named after the page.
TEST_F(EndOfRunTest, ExitPageListsRunFromTheExitPageThroughTheFinishPage) {
    const std::string program = wine_path(CARROW_MARKER_PROGRAM);
    const int pages[] = {0, 10, 11};
    // An exit page of -1 runs no list. From 12, which lies past the finish page, the list of page
    // 11 still runs; from 10 those of pages 10 and 11 run, and from 0 all three.
    const std::pair<int, std::vector<bool>> cases[] = {
        {-1, {false, false, false}}, {12, {false, false, true}}, {10, {false, true, true}}, {0, {true, true, true}}};
    for (const auto& [exit_page, expected] : cases) {
        for (int page : pages) {
            // Markers and lists of the previous case have to go first. Page 11's marker from exit
            // page 12 would otherwise pass for a launch in the cases after it.
            DeleteFileA(path("page" + std::to_string(page)).c_str());
            strlist_clear(g_state.pages[page].launches);
            strlist_append(g_state.pages[page].launches,
                           (program + "," + path("page" + std::to_string(page)) + ",,1,1,0").c_str());
        }
        g_state.exit_page = exit_page;
        end_install_run();
        // The markers are looked for as soon as the run returns, without polling, so
        // end_install_run must not return before the launched programs have written them.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(exists(path("page" + std::to_string(pages[i]))), expected[i])
                << "exit page " << exit_page << ", page " << pages[i];
        }
    }
    // This test never sets install_done: the lists run without a finished installation, and no
    // message follows.
    EXPECT_TRUE(shown().empty());
}

// Opened with the installation folder as working folder, where the marker
// program leaves its line when it has no argument.
TEST_F(EndOfRunTest, FinishItemOpensWithTheInstallationFolder) {
    set_variable(kInstallPathVariable, root.c_str());
    set_variable("%Marker%", wine_path(CARROW_MARKER_PROGRAM).c_str());
    // The item holds the variable's name, not the path, so opening it works only if the text is
    // expanded first.
    g_state.finish_items[0] = heap_copy_text("%Marker%");
    g_state.finish_item_open[0] = true;
    SetEvent(g_state.install_done);
    g_state.install_ok = true;
    end_install_run();
    std::string line;
    // The opened program may still be running when end_install_run returns. Its line is therefore
    // polled for, at most 200 times 50 ms, or 10 seconds, and an empty text counts as not written
    // yet.
    for (int attempt = 0; attempt < 200 && line.empty(); ++attempt) {
        Sleep(50);
        line = read_file(path("launched.txt"));
    }
    EXPECT_EQ(line.substr(0, 3), "ran");
    Sleep(300);  // the marker program lets go of its file
}

struct UninstallEndCase {
    const char* name;
    bool done;
    // Fills restart_deletions and serves again as the list of delayed deletions expected when the
    // run is done.
    std::vector<std::string> in_use;
    bool leftovers;
    int answer;
    std::vector<std::string> texts;
    UINT style;
    int restarts;
};

// Compared character by character, so the blank before each line break counts.
const std::string kRestartQuestion =
    "To complete the uninstallation your computer must be restarted. \n"
    "Some files are in use and can be deleted during system reboot only. \n\n"
    "Restart the system now?";

// Files in use come before leftovers: files_in_use_restart has both and still asks its question.
// Leftovers alone keep the closing message away, since "removed" would not be true.
const UninstallEndCase kUninstallEndCases[] = {
    {"not_done_here", false, {"C:\\a.dll"}, false, IDYES, {}, 0, 0},
    {"files_in_use_restart", true, {"C:\\a.dll", "C:\\b.dll"}, true, IDYES, {kRestartQuestion},
     MB_YESNO | MB_ICONQUESTION, 1},
    {"files_in_use_later", true, {"C:\\a.dll"}, false, IDNO, {kRestartQuestion}, MB_YESNO | MB_ICONQUESTION, 0},
    {"removed", true, {}, false, IDOK, {"Demo Product have been succesfully removed from your computer."}, MB_OK,
     0},
    {"leftovers_shown_already", true, {}, true, IDOK, {}, 0, 0},
};

class EndOfRunUninstallTest : public EndOfRunTest, public ::testing::WithParamInterface<UninstallEndCase> {};

TEST_P(EndOfRunUninstallTest, MessagesAndRestart) {
    const UninstallEndCase& c = GetParam();
    // The uninstaller takes its caption and product name from these page texts. The fixture's
    // "Demo Setup" and "Demo" must not appear in its boxes.
    store_text(kLanguage, kUninstallPage, kUninstallCaptionText, "Demo Uninstall");
    store_text(kLanguage, kUninstallPage, kUninstallProductText, "Demo Product");
    if (c.done) SetEvent(g_state.uninstall_done);
    for (const std::string& file : c.in_use) strlist_append(g_state.restart_deletions, file.c_str());
    if (c.leftovers) strlist_append(g_state.leftover_folders, "C:\\Product");
    UninstallAnswers::message_boxes = {c.answer};
    end_uninstall_run();
    EXPECT_EQ(shown_texts(), c.texts);
    for (const ShownMessage& message : shown()) {
        EXPECT_EQ(message.owner, nullptr);
        EXPECT_EQ(message.caption, "Demo Uninstall");
        EXPECT_EQ(message.style, c.style);
    }
    // The deletions are registered whatever the answer is: files_in_use_later says No and still
    // expects C:\a.dll. If the uninstallation was not done here, nothing is registered, although
    // the list has an entry.
    EXPECT_EQ(Restarts::deletions, c.done ? c.in_use : std::vector<std::string>{});
    EXPECT_EQ(Restarts::requests, c.restarts);
}

INSTANTIATE_TEST_SUITE_P(EndOfRunUninstall, EndOfRunUninstallTest, ::testing::ValuesIn(kUninstallEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// How an opted-in package's run ends, in the code deployment tools read.
TEST_F(EndOfRunTest, InstallExitCodeTellsHowTheRunEnded) {
    struct Row {
        const char* name;
        bool done, install_ok, required, silent, no_restart;
        // The exit code already set when the run ends. The damaged row differs from the failed one
        // only here, and shows that an earlier code is kept and not replaced by kExitFailed.
        uint32_t before;
        BOOL restart_result;
        uint32_t exit_code;
        int restarts;
    } cases[] = {
        {"cancelled", false, true, false, false, false, format::kExitSuccess, TRUE, format::kExitCancelled, 0},
        {"failed", false, false, false, false, false, format::kExitSuccess, TRUE, format::kExitFailed, 0},
        {"damaged", false, false, false, false, false, format::kExitDamaged, TRUE, format::kExitDamaged, 0},
        {"done", true, true, false, false, false, format::kExitSuccess, TRUE, format::kExitSuccess, 0},
        {"restarted", true, true, true, false, false, format::kExitSuccess, TRUE, format::kExitRestartStarted, 1},
        {"restart_failed", true, true, true, false, false, format::kExitSuccess, FALSE, format::kExitRestartNeeded, 1},
        {"no_restart", true, true, true, false, true, format::kExitSuccess, TRUE, format::kExitRestartNeeded, 0},
        {"silent", true, true, true, true, false, format::kExitSuccess, TRUE, format::kExitRestartNeeded, 0},
    };
    for (const Row& c : cases) {
        // SetUp ran once for the whole table, so every row sets the event, the flags and the
        // recorder anew.
        ResetEvent(g_state.install_done);
        if (c.done) SetEvent(g_state.install_done);
        g_state.install_ok = c.install_ok;
        g_state.pages[kFinishPage].enabled = true;  // which restarts without asking
        g_state.restart_required = g_state.restart_now = c.required;
        g_state.silent = c.silent;
        g_state.no_restart = c.no_restart;
        g_state.exit_code = c.before;
        Restarts::requests = 0;
        Restarts::result = c.restart_result;
        end_install_run();
        EXPECT_EQ(g_state.exit_code, c.exit_code) << c.name;
        // The count separates rows that share kExitRestartNeeded: a refused restart was requested
        // once, while a silent run and no_restart never request one.
        EXPECT_EQ(Restarts::requests, c.restarts) << c.name;
    }
}

TEST_F(EndOfRunTest, UninstallExitCodeTellsOfFilesLeftForTheRestart) {
    struct Row {
        const char* name;
        bool in_use, no_restart;
        int answer;
        uint32_t exit_code;
    } cases[] = {
        {"removed", false, false, IDOK, format::kExitSuccess},
        {"restart_later", true, false, IDNO, format::kExitRestartNeeded},
        {"restarted", true, false, IDYES, format::kExitRestartStarted},
        {"no_restart", true, true, IDYES, format::kExitRestartNeeded},
    };
    SetEvent(g_state.uninstall_done);
    for (const Row& c : cases) {
        strlist_clear(g_state.restart_deletions);
        if (c.in_use) strlist_append(g_state.restart_deletions, "C:\\a.dll");
        // The last row prepares IDYES and still expects kExitRestartNeeded, so this flag outweighs
        // the answer.
        g_state.no_restart = c.no_restart;
        UninstallAnswers::message_boxes = {c.answer};
        end_uninstall_run();
        // The exit code is not reset between rows, so the last one also shows that
        // kExitRestartStarted from the row before is replaced.
        EXPECT_EQ(g_state.exit_code, c.exit_code) << c.name;
    }
}

}  // namespace
