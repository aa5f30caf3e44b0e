// A small program for the driver's self-test to drive, with windows whose
// titles, texts and control ids the self-test knows.
//
//   driver-target message-box <caption> <text> <style> [<caption> <text> <style>...]
//       shows the message boxes one after another and exits with the button
//       id that closed the last one
//   driver-target window <exit-code>
//       shows the "Driver Target" dialog (controls below); Finish exits with
//       <exit-code>, closing it otherwise exits with kClosedExitCode
//   driver-target exit <exit-code>
//       exits at once

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kEditId = 101;
constexpr int kCopyButtonId = 102;
constexpr int kResultTextId = 103;
constexpr int kAskButtonId = 104;
constexpr int kFinishButtonId = 105;
constexpr int kDisabledButtonId = 106;
constexpr int kColourPatchId = 107;
constexpr int kUnnumberedLabelId = 0xFFFF;  // what resource files call IDC_STATIC
constexpr int kClosedExitCode = 99;
constexpr int kBadArgumentsExitCode = 98;
constexpr COLORREF kPatchColour = RGB(255, 0, 0);

// Class atoms that dialog templates use for the standard controls.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

int g_finish_exit_code = 0;
HBRUSH g_patch_brush = nullptr;

// In-memory dialog template: a fixed header followed by variable-length
// UTF-16 fields, each item starting on a DWORD boundary.
class DialogTemplate {
public:
    DialogTemplate(const char* title, short width, short height) {
        append_dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_CENTER);
        append_dword(0);  // extended style
        count_index_ = words_.size();
        words_.push_back(0);  // number of items, filled in as they are added
        append_coordinates(0, 0, width, height);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // default dialog class
        append_text(title);
    }

    void add(WORD class_atom, int id, const char* text, DWORD style, short x, short y, short width, short height) {
        align_to_dword();
        append_dword(WS_CHILD | WS_VISIBLE | style);
        append_dword(0);
        append_coordinates(x, y, width, height);
        words_.push_back(static_cast<WORD>(id));
        words_.push_back(0xFFFF);  // class given as an atom
        words_.push_back(class_atom);
        append_text(text);
        words_.push_back(0);  // no creation data
        ++words_[count_index_];
    }

    const DLGTEMPLATE* get() {
        align_to_dword();
        return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
    }

private:
    void append_dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void append_coordinates(short x, short y, short width, short height) {
        for (short value : {x, y, width, height})
            words_.push_back(static_cast<WORD>(value));
    }
    void append_text(const char* text) {
        for (const char* c = text; *c != '\0'; ++c)
            words_.push_back(static_cast<unsigned char>(*c));
        words_.push_back(0);
    }
    void align_to_dword() {
        if (words_.size() % 2 != 0)
            words_.push_back(0);
    }

    std::vector<WORD> words_;
    std::size_t count_index_ = 0;
};

std::string dialog_item_text(HWND dialog, int id) {
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void ask_question(HWND dialog) {
    const int answer = MessageBoxA(dialog, "Continue?", "Driver Target Question", MB_YESNO | MB_ICONQUESTION);
    SetDlgItemTextA(dialog, kResultTextId, answer == IDYES ? "answer yes" : "answer no");
}

void finish(HWND dialog, int exit_code) {
    DestroyWindow(dialog);
    PostQuitMessage(exit_code);
}

INT_PTR CALLBACK target_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CTLCOLORSTATIC && GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == kColourPatchId)
        return reinterpret_cast<INT_PTR>(g_patch_brush);
    if (message != WM_COMMAND || HIWORD(wparam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wparam)) {
    case kCopyButtonId:
        SetDlgItemTextA(dialog, kResultTextId, ("copied " + dialog_item_text(dialog, kEditId)).c_str());
        return TRUE;
    case kAskButtonId:
        ask_question(dialog);
        return TRUE;
    case kFinishButtonId:
        finish(dialog, g_finish_exit_code);
        return TRUE;
    case IDCANCEL:
        finish(dialog, kClosedExitCode);
        return TRUE;
    default:
        return FALSE;
    }
}

int show_target_dialog(int finish_exit_code) {
    g_finish_exit_code = finish_exit_code;
    g_patch_brush = CreateSolidBrush(kPatchColour);
    DialogTemplate layout("Driver Target", 220, 90);
    layout.add(kEditAtom, kEditId, "initial text", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 120, 14);
    layout.add(kButtonAtom, kCopyButtonId, "&Copy", WS_TABSTOP | BS_PUSHBUTTON, 140, 10, 60, 14);
    layout.add(kStaticAtom, kResultTextId, "", SS_LEFT, 10, 30, 120, 10);
    layout.add(kButtonAtom, kAskButtonId, "&Ask", WS_TABSTOP | BS_PUSHBUTTON, 140, 30, 60, 14);
    layout.add(kButtonAtom, kFinishButtonId, "&Finish", WS_TABSTOP | BS_PUSHBUTTON, 140, 50, 60, 14);
    layout.add(kButtonAtom, kDisabledButtonId, "&Disabled", WS_DISABLED | BS_PUSHBUTTON, 140, 70, 60, 14);
    layout.add(kStaticAtom, kColourPatchId, "", SS_LEFT, 10, 50, 40, 30);
    // Shares its id with a message box's text, which must not make this
    // dialog look like a message box.
    layout.add(kStaticAtom, kUnnumberedLabelId, "Label", SS_LEFT, 60, 70, 60, 10);

    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), layout.get(), nullptr,
                                             target_dialog_proc, 0);
    if (dialog == nullptr)
        return kBadArgumentsExitCode;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

int show_message_boxes(int count, char** triples) {
    int result = kBadArgumentsExitCode;
    for (int index = 0; index + 2 < count; index += 3) {
        const UINT style = static_cast<UINT>(std::strtoul(triples[index + 2], nullptr, 0));
        result = MessageBoxA(nullptr, triples[index + 1], triples[index], style);
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "message-box") == 0 && (argc - 2) % 3 == 0)
        return show_message_boxes(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "window") == 0)
        return show_target_dialog(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    return kBadArgumentsExitCode;
}
