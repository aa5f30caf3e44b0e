/*
 * Puts up the question as a modal dialog and returns the button's answer. ask_shared_file_question
 * hands both texts to question_procedure through the creation parameter, and the value given to
 * EndDialog comes back as the result. The same function is the initial value of the hook
 * g_shared_file_question.
 */
#include "wizard/shared_file_question.h"

#include "format/control_ids.h"
#include "frame/installer_state.h"
#include "uninstall/file_removal.h"
#include "wizard/dialog_templates.h"

namespace {

constexpr int kQuestionDialogId = 200;
// The Yes and No buttons carry the ids of Enter and Esc (and the close box).
constexpr int kControlYes = IDOK;
constexpr int kControlNo = IDCANCEL;

struct Question {
    const char* caption;
    const char* text;
};

// The icon is the system's shared one, which is never destroyed.
INT_PTR CALLBACK question_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        const auto* question = reinterpret_cast<const Question*>(lparam);
        SetWindowTextA(dialog, question->caption);
        SetDlgItemTextA(dialog, kControlQuestionText, question->text);
        SendDlgItemMessageA(dialog, kControlQuestionIcon, STM_SETIMAGE, IMAGE_ICON,
                            LPARAM(LoadIconA(nullptr, IDI_QUESTION)));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
    case kControlYes:
        EndDialog(dialog, kSharedFileYes);
        break;
    case kControlYesToAll:
        EndDialog(dialog, kSharedFileYesToAll);
        break;
    case kControlNo:
        EndDialog(dialog, kSharedFileNo);
        break;
    }
    // Commands from other controls count as handled too, and leave the dialog open.
    return TRUE;
}

}  // namespace

int ask_shared_file_question(HWND owner, const char* caption, const char* text) {
    // The struct may live on the stack because the dialog is modal and reads it only while it is
    // being initialised.
    const Question question = {caption, text};
    return int(show_dialog(kQuestionDialogId, owner, question_procedure, LPARAM(&question)));
}

SharedFileQuestion g_shared_file_question = ask_shared_file_question;
