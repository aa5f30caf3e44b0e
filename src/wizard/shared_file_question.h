// The shared-file question: whether to remove a shared file that nothing
// uses any more, answered Yes, Yes To All or No.
#pragma once
#include <windows.h>

// Shows the modal question (owner may be none) and returns kSharedFileYes,
// kSharedFileYesToAll or kSharedFileNo (file_removal.h); Esc and the close
// box answer No.
int ask_shared_file_question(HWND owner, const char* caption, const char* text);
