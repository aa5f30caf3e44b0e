#include "frame/message_box.h"

#include "frame/installer_state.h"

namespace {

int ask_the_user(HWND owner, const char* text, const char* caption, UINT style) {
    return MessageBoxA(owner, text, caption, style);
}

// One buffer for the main thread and one for the worker (at most one runs at
// a time), so that a question the worker asks never shows a text the main
// thread fetched meanwhile. Callers use the text before asking again.
char g_system_error_text[2][kMessageTextSize];

char* error_text_buffer() {
    return g_system_error_text[GetCurrentThreadId() == g_state.main_thread_id ? 0 : 1];
}

}  // namespace

MessageBoxAnswerer g_message_box_answerer = ask_the_user;

int show_message(HWND owner, const char* caption, const char* format, const char* arg1,
                 const char* arg2, const char* arg3, UINT style) {
    char text[kMessageTextSize];
    if (!format) format = "";  // a text the script lacks shows as an empty one
    if (!arg1) {
        lstrcpynA(text, format, sizeof(text));
    } else {
        // wsprintfA never writes more than 1,024 bytes; extra arguments that
        // the format does not use are ignored.
        wsprintfA(text, format, arg1, arg2, arg3);
        text[kMessageTextSize - 1] = '\0';
    }
    return g_message_box_answerer(owner, text, caption, style);
}

int show_message(HWND owner, const char* caption, const char* format, const char* arg1,
                 const char* arg2, UINT style) {
    return show_message(owner, caption, format, arg1, arg2, nullptr, style);
}

int show_message(HWND owner, const char* caption, const char* format, const char* arg1, UINT style) {
    return show_message(owner, caption, format, arg1, nullptr, nullptr, style);
}

void show_startup_error(const char* format, const char* arg1) {
    show_message(nullptr, kProgramCaption, format, arg1, MB_ICONHAND);
}

const char* system_error_text(DWORD code) {
    char* system_text = nullptr;
    char* buffer = error_text_buffer();
    buffer[0] = '\0';
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                                  code, 0, reinterpret_cast<char*>(&system_text), 0, nullptr);
    if (length && system_text) lstrcpynA(buffer, system_text, kMessageTextSize);
    if (system_text) LocalFree(system_text);
    return buffer;
}
