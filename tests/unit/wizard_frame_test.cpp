// The wizard frame's page sequence, its cancel protocol with the install
// worker and its waits. Pages whose dialog id names no template leave the
// frame without a page, which the frame tolerates, so that the sequence is
// seen without any page's own behaviour (the installing page would start a
// real worker).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/install_log.h"
#include "engine/install_worker.h"
#include "engine/launches.h"
#include "engine/work_gate.h"
#include "engine_test_support.h"
#include "format/message_texts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "frame/message_box.h"
#include "package/languages.h"
#include "stub_fixture.h"
#include "wizard/dialog_templates.h"
#include "wizard/wizard_frame.h"

namespace {

constexpr uint32_t kNoTemplate = 1;  // no dialog carries this id
// Page n has the dialog id 129 + n, so page 9 would use 138.
constexpr uint32_t kFirstPageTemplate = 129;
constexpr uint8_t kMessageGroup = 0x60;
constexpr char kLeaveQuestion[] = "Leave the wizard?";
constexpr char kStopQuestion[] = "Stop the installation?";
constexpr int kFrameTemplate = 142;
constexpr int kSeparatorWidening = 3;

// Handles no message, so a dialog made with it keeps the layout of its template and can be
// compared with the real frame.
INT_PTR CALLBACK plain_dialog_procedure(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int separator_width(HWND frame) {
    RECT line;
    GetWindowRect(GetDlgItem(frame, 1003), &line);
    return line.right - line.left;
}

// The work gate's state at the moment each question was asked.
std::vector<bool> g_gate_set_while_asked;

// Takes the place of the real message box. The zero timeout only polls the gate, so a closed gate
// is recorded as false instead of blocking the test. A null text or caption is recorded as empty.
int answer_and_note_gate(HWND owner, const char* text, const char* caption, UINT style) {
    g_gate_set_while_asked.push_back(WaitForSingleObject(g_state.work_gate, 0) == WAIT_OBJECT_0);
    MessageRecorder::shown.push_back({owner, caption ? caption : "", text ? text : "", style});
    return MessageRecorder::answer;
}

// Stands in for the install worker: it pauses at the work gate and ends on
// the stop order or once the installation counts as done.
DWORD WINAPI worker_held_at_gate(void* ready) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // a queue for the stop order
    // Signalled only once the queue exists, since a message posted to a thread without a queue is
    // lost.
    SetEvent(ready);
    for (;;) {
        if (worker_told_to_stop()) return 0;
        if (WaitForSingleObject(g_state.install_done, 0) == WAIT_OBJECT_0) return 0;
        Sleep(10);
    }
}

// Updates a window of the main thread, as the worker updates its page, and ends.
DWORD WINAPI worker_updating_window(void* window) {
    // A message sent to another thread's window does not return until that thread serves it, so
    // this worker cannot end while the main thread merely blocks.
    SendMessageA(HWND(window), WM_SETTEXT, 0, LPARAM("updated"));
    return 0;
}

class WizardFrameTest : public StartedStubTest {
protected:
    // The question texts are stored here, so the tests can tell by its wording which question was
    // asked. The gate record is a global that outlives a test and has to be emptied each time.
    void SetUp() override {
        StartedStubTest::SetUp();
        create_look_objects();
        g_state.setup_caption = heap_copy_text("Demo Setup");
        store_text(kDefaultLanguage, kMessageGroup, format::kMessageConfirmExit, kLeaveQuestion);
        store_text(kDefaultLanguage, kMessageGroup, format::kMessageConfirmCancelInstall, kStopQuestion);
        g_gate_set_while_asked.clear();
        g_message_box_answerer = answer_and_note_gate;
    }
    void TearDown() override {
        if (worker_) {
            // The stop order goes out before the gate opens, so a worker held there finds the
            // order as soon as it is released. The thread has to be gone before its handle is
            // closed and the state it reads is torn down.
            order_worker_stop(g_state.worker_thread_id);
            open_work_gate();
            WaitForSingleObject(worker_, INFINITE);
            CloseHandle(worker_);
            g_state.worker_thread = nullptr;
        }
        if (IsWindow(g_state.wizard_frame)) DestroyWindow(g_state.wizard_frame);
        // The frame's end posts the quit message, meant for the message loop.
        MSG message;
        // A quit message left in the queue would end the message loop of whatever runs next on
        // this thread.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        StartedStubTest::TearDown();
    }

    // Pages without templates unless real ones are asked for.
    void enable_pages(std::initializer_list<int> pages, bool with_templates = false) {
        // Pages not listed keep the state the fixture gave them. With kNoTemplate the frame goes
        // through its sequence without creating a page window.
        for (int page : pages) {
            g_state.pages[page].enabled = 1;
            g_state.pages[page].dialog_id = with_templates ? kFirstPageTemplate + page : kNoTemplate;
        }
    }
    HWND frame() const { return g_state.wizard_frame; }
    // Sent, not posted: the frame has dealt with the command by the time this returns, so the
    // tests can check the state at once.
    void command(int id) { SendMessageA(frame(), WM_COMMAND, WPARAM(id), 0); }
    bool button_shown(int id) const {
        HWND button = GetDlgItem(frame(), id);
        // IsWindowVisible also asks for visible parents, so this is true only while the frame
        // itself is shown. A missing button counts as not shown.
        return IsWindowVisible(button) && IsWindowEnabled(button);
    }
    void start_worker(bool committed) {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        worker_ = CreateThread(nullptr, 0, worker_held_at_gate, ready, 0, &g_state.worker_thread_id);
        // Waiting here makes sure that the worker can receive a stop order before a test presses
        // Cancel.
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
        // The frame sees the same handle that worker_ holds; TearDown closes it once and clears
        // this copy.
        g_state.worker_thread = worker_;
        // With install_done set, the worker ends on its own without a stop order, as a real one
        // does past the commit point.
        if (committed) SetEvent(g_state.install_done);
    }
    bool worker_ended() const { return WaitForSingleObject(worker_, 0) == WAIT_OBJECT_0; }
    // A live log the rollback reads and deletes.
    void write_live_log(const TempFile& log) {
        HANDLE file = CreateFileA(log.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const std::string text = std::string(kLogSignature) + "\nDemo\nDemo\n0\n";
        DWORD written = 0;
        WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
        g_state.live_log_path = heap_copy_text(log.path().c_str());
    }
    // Cancel on the installing page while a stand-in worker runs.
    void cancel_on_installing_page(const TempFile& log, bool committed, int answer) {
        write_live_log(log);
        enable_pages({9, 10, 11});
        create_wizard_frame();
        command(kControlNext);
        start_worker(committed);
        MessageRecorder::answer = answer;
        command(kControlCancel);
    }
    std::vector<std::string> questions() const {
        std::vector<std::string> texts;
        for (const ShownMessage& message : shown()) texts.push_back(message.text);
        return texts;
    }

private:
    HANDLE worker_ = nullptr;
};

// Each case: the enabled pages, then commands in turn (N Next, B Back,
// E the Enter key's default command), then where the wizard stands.
struct SequenceCase {
    const char* name;
    std::initializer_list<int> pages;
    const char* commands;
    // A value of -1 means no page. The previous page is the one Back would lead to, not the one
    // just left.
    int current, previous;
    // The two button flags are compared only while the frame is alive.
    bool back_shown, next_shown, frame_alive;
    // Stays at -1 until Next on the last enabled page ends the wizard, and then holds that page's
    // number.
    int exit_page;
};

// As an example, pages {0, 3, 9} with "NNB" go 0, 3, 9 and back to 3, where the previous page is 0
// and not 9. With {3} and "N" there is no page to go to, so the frame ends with current, previous
// and exit page all 3.
const SequenceCase kSequenceCases[] = {
    {"one page shows with Back hidden", {3}, "", 3, -1, false, true, true, -1},
    {"Next on the only page ends there", {3}, "N", 3, 3, false, true, false, 3},
    {"a first page after 0 keeps Back hidden", {2, 9}, "", 2, -1, false, true, true, -1},
    {"Next shows Back", {2, 9}, "N", 9, 2, true, true, true, -1},
    {"Back skips disabled pages", {0, 3, 9}, "NNB", 3, 0, true, true, true, -1},
    {"Back to the first page hides Back", {0, 3, 9}, "NNBB", 0, -1, false, true, true, -1},
    {"Back on the first page does nothing", {0, 3, 9}, "NNBBB", 0, -1, false, true, true, -1},
    {"the installing page hides Back and Next", {9, 10, 11}, "N", 10, 9, false, false, true, -1},
    {"the worker's Next reaches the finish page", {9, 10, 11}, "NN", 11, 10, false, false, true, -1},
    {"the worker's Next on the last page ends there", {9, 10}, "NN", 10, 10, false, false, false, 10},
    {"Enter is Next on the ready page", {9, 10, 11}, "E", 10, 9, false, false, true, -1},
    {"Enter does nothing on the installing page", {9, 10, 11}, "NE", 10, 9, false, false, true, -1},
    {"Enter does nothing on the finish page", {10, 11}, "NE", 11, 10, false, false, true, -1},
    {"enabled reserved pages are passed over", {3, 4, 5, 7, 9}, "N", 9, 3, true, true, true, -1},
    {"Back passes over them", {3, 4, 5, 7, 9}, "NB", 3, -1, false, true, true, -1},
    {"a reserved first page is not the first", {4, 9}, "", 9, -1, false, true, true, -1},
};

TEST_F(WizardFrameTest, SequencesThePages) {
    for (const SequenceCase& c : kSequenceCases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new state and a new frame. The first round undoes the SetUp that the
        // test framework ran, and the framework's own TearDown clears up after the last row.
        TearDown();
        SetUp();
        enable_pages(c.pages);
        create_wizard_frame();
        ASSERT_TRUE(IsWindow(frame()));
        for (const char* step = c.commands; *step; ++step) {
            // Any letter other than N and B sends IDOK, the command a dialog gets for the Enter
            // key.
            command(*step == 'N' ? kControlNext : *step == 'B' ? kControlBack : IDOK);
        }
        EXPECT_EQ(g_state.current_page, c.current);
        EXPECT_EQ(g_state.previous_page, c.previous);
        EXPECT_EQ(g_state.exit_page, c.exit_page);
        EXPECT_EQ(IsWindow(frame()) != FALSE, c.frame_alive);
        if (c.frame_alive) {
            EXPECT_EQ(button_shown(kControlBack), c.back_shown);
            EXPECT_EQ(button_shown(kControlNext), c.next_shown);
        }
        // Moving through the pages, and even ending on the last one, must not ask anything.
        EXPECT_TRUE(shown().empty());
    }
}

TEST_F(WizardFrameTest, NextRunsTheListsOfTheLeftAndPassedPagesInOrderAndBackNone) {
    TempFile lists_marker("frame-lists.txt");
    const std::string& marker = lists_marker.path();
    const std::string program = wine_path(CARROW_MARKER_PROGRAM);
    const int modes[] = {0, kLaunchMinimised, kLaunchMaximised, 0};  // "ran 5", "ran 7", "ran 3"
    // Pages 1 and 2 get lists too although they are not enabled below: a page that Next passes
    // over still has its list run.
    for (int page = 0; page < 4; ++page) {
        const std::string entry = program + "," + marker + ",,1,0," + std::to_string(modes[page]);
        strlist_append(g_state.pages[page].launches, entry.c_str());
    }
    enable_pages({0, 3, 9});
    create_wizard_frame();
    command(kControlNext);
    // Next from 0 to 3 leaves page 0 and passes 1 and 2, so three lists run, in page order.
    EXPECT_EQ(read_file(marker), "ran 5\nran 7\nran 3\n");
    command(kControlBack);
    EXPECT_EQ(g_state.current_page, 0);
    EXPECT_EQ(read_file(marker), "ran 5\nran 7\nran 3\n");
    command(kControlNext);
    command(kControlNext);
    // After Back, the first Next runs the lists of 0, 1 and 2 a second time. The next one, from 3
    // to 9, adds the "ran 5" of page 3, which makes seven lines.
    EXPECT_EQ(read_file(marker), "ran 5\nran 7\nran 3\nran 5\nran 7\nran 3\nran 5\n");
}

// Each case: the enabled pages and the Nexts to the page where Cancel (or
// Esc) comes, the answer, the question asked (none: nullptr) and the end.
struct CancelCase {
    const char* name;
    std::initializer_list<int> pages;
    int nexts;
    int command;
    int answer;
    const char* question;
    bool frame_alive;
    // Leaving by way of a question keeps -1, while closing the finish page gives 12, a number that
    // is none of the enabled pages.
    int exit_page;
};

// The finish page rows answer No, which would keep the frame open if a question were asked, so the
// frame's end proves that none was. In the row for the installing page no worker was started, and
// the frame has to close without one to wait for.
const CancelCase kCancelCases[] = {
    {"No on the ready page stays", {9, 10, 11}, 0, kControlCancel, IDNO, kLeaveQuestion, true, -1},
    {"Yes on the ready page leaves", {9, 10, 11}, 0, kControlCancel, IDYES, kLeaveQuestion, false, -1},
    {"Esc asks as Cancel does", {1, 9}, 1, IDCANCEL, IDYES, kLeaveQuestion, false, -1},
    {"the installing page asks to stop", {9, 10, 11}, 1, kControlCancel, IDYES, kStopQuestion, false, -1},
    {"the finish page closes without a question", {10, 11}, 1, kControlCancel, IDNO, nullptr, false, 12},
    {"Esc on the finish page too", {10, 11}, 1, IDCANCEL, IDNO, nullptr, false, 12},
};

TEST_F(WizardFrameTest, CancelAsksTheQuestionOfThePage) {
    for (const CancelCase& c : kCancelCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enable_pages(c.pages);
        create_wizard_frame();
        for (int next = 0; next < c.nexts; ++next) command(kControlNext);
        MessageRecorder::answer = c.answer;
        command(c.command);
        if (c.question) {
            // Exactly one question is required before the first is read, which also catches a
            // question asked twice.
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].text, c.question);
            EXPECT_EQ(shown()[0].caption, "Demo Setup");
            EXPECT_EQ(shown()[0].owner, frame());
            EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
        } else {
            EXPECT_TRUE(shown().empty());
        }
        EXPECT_EQ(IsWindow(frame()) != FALSE, c.frame_alive);
        EXPECT_EQ(g_state.exit_page, c.exit_page);
        // Whatever the page and the answer, the gate must be open afterwards; left closed, it
        // would hold a worker for good.
        EXPECT_EQ(WaitForSingleObject(g_state.work_gate, 0), WAIT_OBJECT_0);
    }
}

TEST_F(WizardFrameTest, NoWhileInstallingLetsTheWorkerGoOn) {
    TempFile log("frame-live.log");
    cancel_on_installing_page(log, false, IDNO);
    EXPECT_EQ(questions(), std::vector<std::string>{kStopQuestion});
    // The gate was closed while the question stood, so the worker could not go on installing
    // before the user had answered.
    EXPECT_EQ(g_gate_set_while_asked, std::vector<bool>{false});
    EXPECT_EQ(WaitForSingleObject(g_state.work_gate, 0), WAIT_OBJECT_0);
    // Gives the worker, which looks every 10 ms, a few rounds in which a stop order sent by
    // mistake would end it.
    Sleep(50);
    EXPECT_FALSE(worker_ended());
    EXPECT_TRUE(IsWindow(frame()));
    EXPECT_NE(GetFileAttributesA(log.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WizardFrameTest, YesWhileInstallingStopsTheWorkerAndRollsBack) {
    TempFile log("frame-live.log");
    cancel_on_installing_page(log, false, IDYES);
    EXPECT_EQ(questions(), std::vector<std::string>{kStopQuestion});
    EXPECT_EQ(g_gate_set_while_asked, std::vector<bool>{false});
    EXPECT_TRUE(worker_ended());
    EXPECT_FALSE(IsWindow(frame()));
    EXPECT_EQ(g_state.exit_page, -1);
    // The rollback deletes the log once it has worked through it, so the missing file is the sign
    // that it ran.
    EXPECT_EQ(GetFileAttributesA(log.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The worker ends on its own past the commit point; the question comes
// after it has, with the gate open.
TEST_F(WizardFrameTest, CancelAfterTheCommitPointWaitsAsksAndClosesWithoutRollback) {
    TempFile log("frame-live.log");
    // With committed set, install_done is signalled before Cancel arrives, so there is nothing
    // left to pause or undo.
    cancel_on_installing_page(log, true, IDYES);
    EXPECT_TRUE(worker_ended());
    EXPECT_EQ(questions(), std::vector<std::string>{kStopQuestion});
    EXPECT_EQ(g_gate_set_while_asked, std::vector<bool>{true});
    EXPECT_FALSE(IsWindow(frame()));
    EXPECT_EQ(g_state.exit_page, -1);
    // The log still exists, so no rollback took place even though the answer was Yes.
    EXPECT_NE(GetFileAttributesA(log.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The worker's last update reaches a window of the waiting thread; a wait
// that did not serve it would never end.
TEST_F(WizardFrameTest, CloseWizardWaitsForTheWorkerWhileServingItsCalls) {
    enable_pages({9, 10, 11});
    create_wizard_frame();
    command(kControlNext);
    // Created on this thread, the control depends on it to serve the text that the worker sends.
    HWND control =
        CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HANDLE worker = CreateThread(nullptr, 0, worker_updating_window, control, 0, &g_state.worker_thread_id);
    // This worker is not stored in worker_, so TearDown does not touch it and the test has to
    // clear the state and close the handle itself.
    g_state.worker_thread = worker;
    SendMessageA(frame(), kMessageCloseWizard, 0, 0);
    // The zero timeout shows that the thread had already ended when the close message returned.
    EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_OBJECT_0);
    char text[16] = {};
    GetWindowTextA(control, text, sizeof text);
    EXPECT_STREQ(text, "updated");
    EXPECT_FALSE(IsWindow(frame()));
    EXPECT_EQ(g_state.exit_page, -1);
    g_state.worker_thread = nullptr;
    CloseHandle(worker);
    DestroyWindow(control);
}

TEST_F(WizardFrameTest, ShowsTheFirstPageInsideAndWidensTheSeparator) {
    enable_pages({0, 1}, true);
    create_wizard_frame();
    ASSERT_NE(g_state.page_window, nullptr);
    EXPECT_EQ(GetParent(g_state.page_window), frame());
    // Control 1021 belongs to page 0 alone. It is there at first and gone after Next, which shows
    // that the page window was replaced and not just covered.
    EXPECT_NE(GetDlgItem(g_state.page_window, 1021), nullptr);  // the language list
    command(kControlNext);
    EXPECT_EQ(GetDlgItem(g_state.page_window, 1021), nullptr);
    EXPECT_TRUE(button_shown(kControlBack));
    // A second dialog from the same template gives the width before widening, so the comparison
    // holds at any font size or screen scale.
    HWND plain = create_dialog(kFrameTemplate, nullptr, plain_dialog_procedure, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(separator_width(frame()), separator_width(plain) + kSeparatorWidening);
    DestroyWindow(plain);
}

// Each case: whether a background window stands behind the frame, the
// system command, and whether the frame ends up minimized or maximized.
struct SystemCommandCase {
    const char* name;
    bool background;
    // Sent as WM_SYSCOMMAND, just as the title bar and the system menu would send it.
    WPARAM command;
    bool iconic, zoomed;
};

const SystemCommandCase kSystemCommandCases[] = {
    {"minimizing without a background", false, SC_MINIMIZE, true, false},
    {"no minimizing over a background", true, SC_MINIMIZE, false, false},
    {"never maximized", false, SC_MAXIMIZE, false, false},
};

TEST_F(WizardFrameTest, SwallowsTheSystemCommandsThatDoNotApply) {
    for (const SystemCommandCase& c : kSystemCommandCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        HWND background = c.background ? CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                                         nullptr, nullptr, nullptr, nullptr)
                                       : nullptr;
        // Has to be set before the frame is created, because the minimize box checked below
        // depends on it.
        g_state.background_window = background;
        enable_pages({9});
        create_wizard_frame();
        EXPECT_EQ((GetWindowLongA(frame(), GWL_STYLE) & WS_MINIMIZEBOX) != 0, !c.background);
        SendMessageA(frame(), WM_SYSCOMMAND, c.command, 0);
        EXPECT_EQ(IsIconic(frame()) != FALSE, c.iconic);
        EXPECT_EQ(IsZoomed(frame()) != FALSE, c.zoomed);
        // The frame goes before the window behind it, and the global is cleared so that the next
        // round does not find a handle to a destroyed window.
        DestroyWindow(frame());
        if (background) DestroyWindow(background);
        g_state.background_window = nullptr;
    }
}

// The labels on the button band are drawn in a darker shade of the band.
TEST_F(WizardFrameTest, DrawsItsLabelsInTheDarkenedBandColour) {
    g_state.button_band_colour = RGB(200, 101, 43);
    enable_pages({9});
    create_wizard_frame();
    HDC dc = GetDC(frame());
    // Asks the frame directly, as a label does before it paints itself. The frame sets the colours
    // in the device context, where the test can then read them.
    const LRESULT brush =
        SendMessageA(frame(), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(frame(), 1001)));
    // A hollow brush and transparent text leave the background unpainted, so the band shows
    // through behind the label.
    EXPECT_EQ(HGDIOBJ(brush), GetStockObject(HOLLOW_BRUSH));
    // Three quarters of each part, divided before it is multiplied: 200 / 4 * 3 is 150, 101 / 4 *
    // 3 is 75 and 43 / 4 * 3 is 30. Multiplying first would make the last one 32.
    EXPECT_EQ(GetTextColor(dc), RGB(150, 75, 30));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    ReleaseDC(frame(), dc);
}

}  // namespace
