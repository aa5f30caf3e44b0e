// The uninstall window on the program's own templates with the real uninstall
// worker over a real log body, and the shared-file question. Each test opens
// the modal dialog and acts on it from a thread timer inside its modal loop.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "frame/look_objects.h"
#include "package/languages.h"
#include "uninstall_test_support.h"
#include "wizard/dialog_templates.h"
#include "wizard/page_painting.h"
#include "wizard/page_procedure.h"
#include "wizard/shared_file_question.h"

namespace {

constexpr int kUninstallTemplate = 141;
constexpr UINT kScriptPeriod = 30;        // ms between the script's steps
constexpr DWORD kScriptDeadline = 20000;  // ms before a stuck dialog is ended
constexpr INT_PTR kStuck = -2;
constexpr char kQuitQuestion[] =
    "The uninstall procedure is not complete. \nIf you quit now, the program will not be uninstalled "
    "properly. \n\nAre you sure you want to quit?";

// What the timer does with the open dialog at each step; true when done.
// Until the dialog closes the timer keeps watching for a stuck one.
std::function<bool(HWND)> g_script;
HWND (*g_find_dialog)();
DWORD g_script_start;

void CALLBACK run_script_step(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = g_find_dialog();
    if (!dialog) return;
    if (GetTickCount() - g_script_start > kScriptDeadline) {
        ADD_FAILURE() << "the dialog did not close";
        g_script = nullptr;
        EndDialog(dialog, kStuck);
        return;
    }
    if (g_script && g_script(dialog)) g_script = nullptr;
}

// Runs the dialog that open() shows, the script acting on the window that
// find() names.
INT_PTR run_with_script(HWND (*find)(), const std::function<INT_PTR()>& open, std::function<bool(HWND)> script) {
    g_script = std::move(script);
    g_find_dialog = find;
    g_script_start = GetTickCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, kScriptPeriod, run_script_step);
    const INT_PTR result = open();
    KillTimer(nullptr, timer);
    g_script = nullptr;
    return result;
}

HWND uninstall_window() { return IsWindow(g_state.page_window) ? g_state.page_window : nullptr; }
HWND question_dialog() { return FindWindowA(nullptr, "Shared File Detected"); }

// The templates as the program carries them, for one test.
struct ProgramResources {
    HMODULE module = LoadLibraryExA(CARROW_STUB_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~ProgramResources() { FreeLibrary(module); }
};

// Message boxes recorded with the state of the work gate while they were open.
std::vector<bool> g_gate_open_while_asked;

int answer_and_note_gate(HWND owner, const char* text, const char* caption, UINT style) {
    g_gate_open_while_asked.push_back(WaitForSingleObject(g_state.work_gate, 0) == WAIT_OBJECT_0);
    return answer_message_box(owner, text, caption, style);
}

class UninstallWindowTest : public UninstallTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        UninstallTest::SetUp();
        ASSERT_NE(resources_.module, nullptr);
        g_state.module = resources_.module;
        g_state.layout_offset = GetParam();
        g_state.button_band_colour = RGB(0x80, 0x90, 0xA0);
        create_look_objects();
        set_current_language(kDefaultLanguage);
        store_text(kDefaultLanguage, kUninstallPage, 0, "Demo Setup");
        store_text(kDefaultLanguage, kUninstallPage, 1, "Application Removal");
        g_message_box_answerer = answer_and_note_gate;
        g_gate_open_while_asked.clear();
    }
    // The window over the body, as the uninstaller's copy opens it.
    INT_PTR run_window(const std::string& body, std::function<bool(HWND)> script) {
        body_ = body;
        g_state.log_body = body_.data();
        g_state.log_body_size = uint32_t(body_.size());
        g_state.page_window = nullptr;
        return run_with_script(
            uninstall_window,
            [] {
                return show_dialog(kUninstallTemplate + g_state.layout_offset, nullptr, page_procedure,
                                   kUninstallPage);
            },
            std::move(script));
    }

    // Files a, b, c removed last to first, about a third of a second each.
    std::string three_files_body() {
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) make_file(name);
        return "b," + path("a.txt") + "\nb," + path("b.txt") + "\nb," + path("c.txt") + "\n";
    }

    // Closes the window as soon as it is up, while the removal runs, and
    // answers the question that follows.
    void close_during_removal(int answer) {
        UninstallAnswers::message_boxes = {answer};
        const INT_PTR result = run_window(three_files_body(), [](HWND window) {
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].text, kQuitQuestion);
        EXPECT_EQ(shown()[0].caption, "Demo Setup");
        EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONWARNING));
        EXPECT_NE(shown()[0].owner, nullptr);
        EXPECT_FALSE(g_gate_open_while_asked.at(0));  // the worker waits while the user decides
    }

private:
    ProgramResources resources_;
    std::string body_;
};

std::string window_text(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST_P(UninstallWindowTest, RemovesEverythingAndClosesItself) {
    const std::string body = three_files_body();
    std::string caption, title;
    COLORREF branding_colour = 0;
    bool maximized = true, tree_edge = false;
    const INT_PTR result = run_window(body, [&](HWND window) {
        caption = window_text(window);
        title = window_text(GetDlgItem(window, kControlTitle));
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageA(window, WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(GetDlgItem(window, kControlBranding)));
        branding_colour = GetTextColor(dc);
        DeleteDC(dc);
        SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        maximized = IsZoomed(window);
        tree_edge = GetWindowLongA(GetDlgItem(window, kControlLeftoverTree), GWL_EXSTYLE) & WS_EX_STATICEDGE;
        return true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(caption, "Demo Setup");
    EXPECT_EQ(title, "Application Removal");
    EXPECT_EQ(branding_colour, darkened_button_band_colour());  // the label sits on the button band
    EXPECT_FALSE(maximized);  // the window keeps its size
    EXPECT_TRUE(tree_edge);   // the plain template form still carries extended styles
    EXPECT_FALSE(exists(path("a.txt")));
    EXPECT_FALSE(exists(path("c.txt")));
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(g_state.worker_thread, nullptr);  // closed with the window
}

TEST_P(UninstallWindowTest, CloseAnsweredNoLetsTheRemovalGoOn) {
    close_during_removal(IDNO);
    EXPECT_FALSE(exists(path("a.txt")));  // the removal ran to its end
    EXPECT_EQ(WaitForSingleObject(g_state.uninstall_done, 0), WAIT_OBJECT_0);
}

TEST_P(UninstallWindowTest, CloseAnsweredYesStopsTheRemovalAndForgetsRestartDeletions) {
    strlist_append(g_state.restart_deletions, "C:\\in-use.dll");
    close_during_removal(IDYES);
    EXPECT_TRUE(exists(path("a.txt")));  // the first line was never reached
    EXPECT_EQ(strlist_count(g_state.restart_deletions), 0);
    EXPECT_NE(WaitForSingleObject(g_state.uninstall_done, 0), WAIT_OBJECT_0);
}

// A folder holding a file the installation did not make stays behind: the
// window becomes the leftover view, Select all ticks it, Delete asks first,
// and closing no longer asks anything.
TEST_P(UninstallWindowTest, LeftoversAreSelectedDeletedAndTheWindowClosesWithoutAQuestion) {
    make_folder("kept");
    make_file("kept\\notes.txt");
    const std::string body = "a," + path("kept") + "\n";
    UninstallAnswers::message_boxes = {IDNO, IDYES};
    int step = 0;
    bool shown_tree = false, delete_enabled_after_select = false, kept_after_no = false, delete_enabled_after_yes = true;
    const INT_PTR result = run_window(body, [&](HWND window) {
        // The worker fills the tree after the removal counts as complete.
        if (WaitForSingleObject(g_state.worker_thread, 0) != WAIT_OBJECT_0) return false;
        switch (step++) {
        case 0:
            shown_tree = IsWindowVisible(GetDlgItem(window, kControlLeftoverTree));
            SendMessageA(window, WM_COMMAND, kControlSelectAll, 0);
            delete_enabled_after_select = IsWindowEnabled(GetDlgItem(window, kControlDelete));
            SendMessageA(window, WM_COMMAND, kControlDelete, 0);  // answered No
            kept_after_no = exists(path("kept\\notes.txt"));
            SendMessageA(window, WM_COMMAND, kControlDelete, 0);  // answered Yes
            delete_enabled_after_yes = IsWindowEnabled(GetDlgItem(window, kControlDelete));
            return false;
        default:
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            return true;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shown_tree);
    EXPECT_TRUE(delete_enabled_after_select);
    EXPECT_TRUE(kept_after_no);
    EXPECT_FALSE(exists(path("kept")));
    EXPECT_FALSE(delete_enabled_after_yes);
    ASSERT_EQ(shown().size(), 2u);  // the two delete questions, no quit question
    EXPECT_EQ(shown()[0].caption, "Confirm Operation");
    EXPECT_EQ(shown()[0].text, "Are you sure you want to delete all selected files and folders?");
    EXPECT_EQ(shown()[0].style, UINT(MB_YESNO | MB_ICONQUESTION));
}

INSTANTIATE_TEST_SUITE_P(UninstallWindow, UninstallWindowTest, ::testing::Values(0u, 20u));

class SharedFileQuestionTest : public StartedStubTest {
protected:
    void SetUp() override {
        StartedStubTest::SetUp();
        ASSERT_NE(resources_.module, nullptr);
        g_state.module = resources_.module;
    }

    // Asks and lets the action answer once the dialog is up.
    int ask(const std::function<void(HWND)>& answer, HWND owner = nullptr, const char* text = "Remove it?") {
        return int(run_with_script(
            question_dialog,
            [owner, text] { return INT_PTR(ask_shared_file_question(owner, "Shared File Detected", text)); },
            [answer](HWND dialog) {
                answer(dialog);
                return true;
            }));
    }

private:
    ProgramResources resources_;
};

struct AnswerCase {
    const char* name;
    UINT message;
    WPARAM wparam;
    int expected;
};

TEST_F(SharedFileQuestionTest, EachWayOfAnsweringGivesItsResult) {
    const AnswerCase cases[] = {
        {"Yes", WM_COMMAND, IDOK, kSharedFileYes},
        {"Yes To All", WM_COMMAND, 1011, kSharedFileYesToAll},
        {"No", WM_COMMAND, IDCANCEL, kSharedFileNo},
        {"close box", WM_SYSCOMMAND, SC_CLOSE, kSharedFileNo},
        {"Esc", WM_KEYDOWN, VK_ESCAPE, kSharedFileNo},
        {"Enter", WM_KEYDOWN, VK_RETURN, kSharedFileYes},
    };
    for (const AnswerCase& c : cases) {
        const int answer = int(run_with_script(
            question_dialog,
            [] { return INT_PTR(ask_shared_file_question(nullptr, "Shared File Detected", "Remove it?")); },
            [&c](HWND dialog) {
                // A key goes to the focused control, which a loaded machine
                // may give the dialog only a moment after it appeared.
                HWND target = c.message == WM_KEYDOWN ? GetFocus() : dialog;
                if (!target || (target != dialog && !IsChild(dialog, target))) return false;
                PostMessageA(target, c.message, c.wparam, 0);
                return true;
            }));
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}

TEST_F(SharedFileQuestionTest, ShowsCaptionTextAndTheQuestionIconOverItsDisabledOwner) {
    HWND owner = make_owner_window();
    std::string caption, text;
    HANDLE icon = nullptr;
    bool owner_enabled = true;
    const int answer = ask(
        [&](HWND dialog) {
            caption = window_text(dialog);
            text = window_text(GetDlgItem(dialog, kControlQuestionText));
            icon = HANDLE(SendDlgItemMessageA(dialog, kControlQuestionIcon, STM_GETIMAGE, IMAGE_ICON, 0));
            owner_enabled = IsWindowEnabled(owner);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        owner);
    EXPECT_EQ(answer, kSharedFileNo);
    EXPECT_EQ(caption, "Shared File Detected");
    EXPECT_EQ(text, "Remove it?");
    EXPECT_NE(icon, nullptr);
    EXPECT_FALSE(owner_enabled);
    DestroyWindow(owner);
}

// The question the removal asks fits its label whole, down to the advice in
// its last line.
TEST_F(SharedFileQuestionTest, TheWholeQuestionFitsItsLabel) {
    const char* question =
        "The system indicates that the following shared file is no longer used by any programs. If any "
        "programs are still using this file and it is removed, those programs may not function. Are you "
        "sure you want to remove the shared file? \n\nFile name: carrow_shared.dll\nLocated in: "
        "C:\\Program Files (x86)\\Common Files\n\nLeaving this file will not harm your system. If you are "
        "not sure what to do, it is suggested that you choose to not to remove this shared component.";
    RECT label_area = {}, text_area = {};
    ask(
        [&](HWND dialog) {
            HWND label = GetDlgItem(dialog, kControlQuestionText);
            GetClientRect(label, &label_area);
            text_area = label_area;
            HDC dc = GetDC(label);
            HGDIOBJ previous = SelectObject(dc, HGDIOBJ(SendMessageA(label, WM_GETFONT, 0, 0)));
            DrawTextA(dc, question, -1, &text_area, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
            SelectObject(dc, previous);
            ReleaseDC(label, dc);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        },
        nullptr, question);
    EXPECT_GT(text_area.bottom, 0);
    EXPECT_LE(text_area.bottom, label_area.bottom);
}

}  // namespace
