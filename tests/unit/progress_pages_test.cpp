// The installing page, which starts the install worker when it is created,
// and the finish page, which shows what applies after the installation and
// leaves the user's choices in the flags the end of the run reads.
#include "wizard/progress_pages.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/install_phases.h"
#include "engine_test_support.h"
#include "format/control_ids.h"
#include "install_worker_host.h"
#include "page_host.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_procedure.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr int kFirstPageTemplate = 129;

enum class Restart { none, for_files, for_script };

class FinishPageTest : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        set_page_text(kFinishPage, 3, "Setup is complete.");
        set_page_text(kFinishPage, 9, "Files in use: restart.");
        set_page_text(kFinishPage, 10, "The product needs a restart.");
    }
    void prepare(bool install_ok, Restart restart, bool item1, bool item2) {
        g_state.install_ok = install_ok;
        g_state.restart_required = restart != Restart::none;
        g_state.restart_now = g_state.restart_required;
        g_state.restart_for_files = restart == Restart::for_files;
        g_state.finish_item_open[0] = item1;
        g_state.finish_item_open[1] = item2;
    }
};

// What is shown, and the flags left after the page is closed untouched. A
// restart hides the items even when the script offered them; a lone first
// item moves up to the second one's place.
TEST_F(FinishPageTest, ShowsWhatAppliesAndKeepsTheChoices) {
    const struct {
        const char* name;
        bool install_ok;
        Restart restart;
        bool item1, item2;
        const char* result;
        std::vector<int> shown;
        bool item1_moves_up;
    } cases[] = {
        {"both items", true, Restart::none, true, true, "Setup is complete.", {kControlFinishItem1, kControlFinishItem2}, false},
        {"first item alone", true, Restart::none, true, false, "Setup is complete.", {kControlFinishItem1}, true},
        {"second item alone", true, Restart::none, false, true, "Setup is complete.", {kControlFinishItem2}, false},
        {"no items", true, Restart::none, false, false, "Setup is complete.", {}, true},
        {"errors", false, Restart::none, true, false, "Setup is complete.", {kControlFinishItem1, kControlErrorNote},
         true},
        {"restart for files", true, Restart::for_files, true, true, "Files in use: restart.",
         {kControlRestartNow, kControlRestartNote}, false},
        {"restart for the script, errors", false, Restart::for_script, false, false,
         "The product needs a restart.", {kControlRestartNow, kControlRestartNote, kControlErrorNote}, false},
    };
    const int optional[] = {kControlFinishItem1, kControlFinishItem2, kControlRestartNow, kControlRestartNote,
                            kControlErrorNote};
    for (uint32_t layout : kLayoutOffsets) {
        g_state.layout_offset = layout;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", layout " + std::to_string(layout));
            prepare(c.install_ok, c.restart, c.item1, c.item2);
            ASSERT_NE(create_page(kFinishPage), nullptr);
            const POINT upper_place = control_place(kControlFinishItem2);

            EXPECT_EQ(control_text(kControlResultText), c.result);
            EXPECT_TRUE(control_shown(kControlResultText));
            for (int control : optional) {
                bool expected = false;
                for (int shown : c.shown) expected = expected || shown == control;
                EXPECT_EQ(control_shown(control), expected) << control;
                if (control != kControlRestartNote && control != kControlErrorNote)
                    EXPECT_EQ(control_checked(control), expected) << control;
            }
            const POINT item1 = control_place(kControlFinishItem1);
            EXPECT_EQ(item1.x == upper_place.x && item1.y == upper_place.y, c.item1_moves_up);

            DestroyWindow(page);
            const bool offered = c.restart == Restart::none;
            EXPECT_EQ(g_state.restart_now, !offered);
            EXPECT_EQ(g_state.finish_item_open[0], offered && c.item1);
            EXPECT_EQ(g_state.finish_item_open[1], offered && c.item2);
        }
    }
}

// Unchecked boxes clear their flags: nothing is opened, no restart is made.
TEST_F(FinishPageTest, UncheckedChoicesClearTheirFlags) {
    const struct {
        Restart restart;
        std::vector<int> unchecked;
    } cases[] = {
        {Restart::none, {kControlFinishItem1, kControlFinishItem2}},
        {Restart::for_script, {kControlRestartNow}},
    };
    for (const auto& c : cases) {
        prepare(true, c.restart, true, true);
        ASSERT_NE(create_page(kFinishPage), nullptr);
        for (int control : c.unchecked) CheckDlgButton(page, control, BST_UNCHECKED);
        DestroyWindow(page);
        EXPECT_FALSE(g_state.restart_now);
        EXPECT_FALSE(g_state.finish_item_open[0]);
        EXPECT_FALSE(g_state.finish_item_open[1]);
    }
}

// The real installing page under the worker host's stand-in frame: creating
// it starts the worker, which fills the page's bar and posts the frame's
// Next when it has committed.
class InstallingPageTest : public WorkerHost {
protected:
    // Serves the worker's sent messages until its thread has ended.
    void wait_for_worker() {
        HANDLE thread = g_state.worker_thread;
        for (;;) {
            const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT);
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            if (woken == WAIT_OBJECT_0) return;
        }
    }
};

TEST_F(InstallingPageTest, StartsTheWorkerThatInstallsAndMovesOn) {
    for (uint32_t layout : kLayoutOffsets) {
        SCOPED_TRACE(layout);
        g_state.layout_offset = layout;
        use_package(small_package());
        HostRecord::posted.clear();
        const int id = kFirstPageTemplate + kInstallingPage + int(layout);
        HWND installing = create_dialog(uint32_t(id), frame, page_procedure, kInstallingPage);
        ASSERT_NE(installing, nullptr);
        ASSERT_NE(g_state.worker_thread, nullptr);
        EXPECT_NE(g_state.worker_thread_id, 0u);
        wait_for_worker();

        EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{WM_COMMAND, kControlNext}}));
        EXPECT_EQ(SendDlgItemMessageA(installing, kControlProgressBar, PBM_GETPOS, 0, 0), 100);
        EXPECT_EQ(read_file(app + "\\a.txt"), "alpha");
        const DWORD id_before = g_state.worker_thread_id;
        DestroyWindow(installing);
        EXPECT_EQ(g_state.worker_thread, nullptr);
        EXPECT_EQ(g_state.worker_thread_id, id_before);
        reset_between_runs();
        remove_folder_tree(app);
    }
}

}  // namespace
