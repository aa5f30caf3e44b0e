// The writes that complete an installation with an uninstaller, each failing
// in turn: the user is asked, a write tried again can still complete the
// installation, and one given up rolls the installation back whole, even
// when the live log in the temporary folder could not be written at all.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/registry.h"
#include "engine_test_support.h"
#include "format/error_texts.h"
#include "frame/heap.h"
#include "frame/message_box.h"
#include "install_worker_host.h"
#include "package/languages.h"

namespace {

constexpr uint8_t kErrorGroup = 0x70;
constexpr char kRegistrationKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CarrowWorkerProduct";

struct CommitAnswers {
    static std::vector<ShownMessage> shown;
    static std::vector<int> answers;  // in order; IDNO once they run out
    static std::function<void()> before_answer;
};
std::vector<ShownMessage> CommitAnswers::shown;
std::vector<int> CommitAnswers::answers;
std::function<void()> CommitAnswers::before_answer;

int answer_commit(HWND owner, const char* text, const char* caption, UINT style) {
    CommitAnswers::shown.push_back({owner, caption ? caption : "", text ? text : "", style});
    if (CommitAnswers::before_answer) CommitAnswers::before_answer();
    size_t asked = CommitAnswers::shown.size();
    return asked <= CommitAnswers::answers.size() ? CommitAnswers::answers[asked - 1] : IDNO;
}

class WorkerCommitTest : public WorkerHost {
protected:
    void SetUp() override {
        WorkerHost::SetUp();
        store_text(kDefaultLanguage, kErrorGroup, format::kErrorCreateFile, "create '%s' %s");
        g_message_box_answerer = answer_commit;
        CommitAnswers::shown.clear();
        CommitAnswers::answers.clear();
        CommitAnswers::before_answer = nullptr;
        g_state.uninstaller_wanted = true;
        delete_registry_key(HKEY_LOCAL_MACHINE, kRegistrationKey, true);
    }
    void TearDown() override {
        delete_registry_key(HKEY_LOCAL_MACHINE, kRegistrationKey, true);
        CommitAnswers::before_answer = nullptr;
        WorkerHost::TearDown();
    }
    bool registered() const {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRegistrationKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }
};

// A folder standing at the install log's name: "No" rolls back everything
// the run made and leaves the folder, "Yes" after the folder went writes the
// log and completes.
TEST_F(WorkerCommitTest, InstallLogBlockedAsksThenRollsBackOrCompletes) {
    const std::string log = app + "\\uninstall.log";
    const struct {
        const char* name;
        std::vector<int> answers;
        bool completed;
        std::vector<std::string> left_in_app;
    } cases[] = {
        {"given up", {IDNO}, false, {"uninstall.log"}},
        {"tried again", {IDYES}, true, {"a.txt", "Docs", "uninstall.exe", "uninstall.log"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CreateDirectoryA(app.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr));
        CommitAnswers::shown.clear();
        CommitAnswers::answers = c.answers;
        CommitAnswers::before_answer = [&] { if (c.completed) RemoveDirectoryA(log.c_str()); };
        g_state.install_ok = true;
        use_package(small_package());
        run_worker();

        ASSERT_EQ(CommitAnswers::shown.size(), 1u);
        EXPECT_EQ(CommitAnswers::shown[0].text.rfind("create '" + log + "' ", 0), 0u) << CommitAnswers::shown[0].text;
        EXPECT_EQ(CommitAnswers::shown[0].style, UINT(MB_YESNO | MB_ICONHAND));
        EXPECT_EQ(CommitAnswers::shown[0].owner, page);
        EXPECT_EQ(names_in(app), c.left_in_app);
        EXPECT_EQ(registered(), c.completed);
        EXPECT_EQ(install_done(), c.completed);
        EXPECT_EQ(g_state.install_ok, c.completed);
        EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{c.completed ? Posted{WM_COMMAND, kControlNext}
                                                                        : Posted{kMessageCloseWizard, 0}}));
        remove_folder_tree(app);
        delete_registry_key(HKEY_LOCAL_MACHINE, kRegistrationKey, true);
        reset_between_runs();
    }
}

// Over an earlier installation: the new uninstaller was put in place before
// the log's write was given up, and the rollback puts the earlier one back.
TEST_F(WorkerCommitTest, CommitGivenUpPutsBackTheEarlierUninstaller) {
    g_state.transactional = true;
    const std::string uninstaller = app + "\\uninstall.exe";
    ASSERT_TRUE(CreateDirectoryA(app.c_str(), nullptr));
    testpkg::write_file(uninstaller, testpkg::Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'});
    ASSERT_TRUE(CreateDirectoryA((app + "\\uninstall.log").c_str(), nullptr));
    use_package(small_package());
    run_worker();
    ASSERT_EQ(CommitAnswers::shown.size(), 1u);
    EXPECT_EQ(read_file(uninstaller), "earlier");
    EXPECT_EQ(names_in(app), (std::vector<std::string>{"uninstall.exe", "uninstall.log"}));
    EXPECT_FALSE(registered());
    remove_folder_tree(app);
    reset_between_runs();
}

// A temporary folder that cannot be written: with an uninstaller wanted the
// image is asked about before any file is placed; without one the run goes
// on without a live log file, and a cancel at the shortcuts still removes
// every file it placed.
TEST_F(WorkerCommitTest, UnwritableTemporaryFolderLosesNothing) {
    heap_free(g_state.temp_folder);
    g_state.temp_folder = heap_copy_text((base + "\\missing temp").c_str());
    use_package(small_package());
    run_worker();
    ASSERT_EQ(CommitAnswers::shown.size(), 1u);
    EXPECT_EQ(CommitAnswers::shown[0].text.rfind("create '" + app + "\\uninstall.exe' ", 0), 0u)
        << CommitAnswers::shown[0].text;
    EXPECT_FALSE(exists(app.c_str()));
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
    reset_between_runs();

    g_state.uninstaller_wanted = false;
    const std::string links = base + "\\Links";
    strlist_append(g_state.shortcuts, ("0" + links + "\\App.lnk," + app + "\\a.txt").c_str());
    HostRecord::quit_at_action = "Creating Start menu shortcut...";
    use_package(small_package());
    run_worker();
    EXPECT_FALSE(exists(app.c_str()));
    EXPECT_FALSE(exists(links.c_str()));
    EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
}

}  // namespace
