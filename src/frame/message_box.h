// Every message box of the program goes through show_message. Tests replace
// the answerer to read the caption, text and style and to give the answer.
#pragma once
#include <windows.h>

using MessageBoxAnswerer = int (*)(HWND owner, const char* text, const char* caption, UINT style);

extern MessageBoxAnswerer g_message_box_answerer;

constexpr int kMessageTextSize = 1024;
constexpr char kProgramCaption[] = "Carrowsetup";

// Formats with the system's wsprintf rules: no first argument shows the
// format as it stands; the text is cut to 1,023 characters.
int show_message(HWND owner, const char* caption, const char* format, const char* arg1,
                 const char* arg2, const char* arg3, UINT style);
int show_message(HWND owner, const char* caption, const char* format, const char* arg1,
                 const char* arg2, UINT style);
int show_message(HWND owner, const char* caption, const char* format, const char* arg1, UINT style);

// A start-up or package error: no owner, the program's caption, the stop icon.
void show_startup_error(const char* format, const char* arg1 = nullptr);

// The system's description of an error code, ending in its line break;
// valid until the same thread's next call. Empty when the system has no text.
const char* system_error_text(DWORD code);
