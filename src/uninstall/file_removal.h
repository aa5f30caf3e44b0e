// Removing the files an installation left: a file still in use gets a few
// more tries (and, with a window, the user's word) before it waits for the
// next restart; a shared file goes only when no other product counts on it
// and the user agrees.
#pragma once
#include <windows.h>

// Answers of the shared-file question.
constexpr int kSharedFileYes = 1;
constexpr int kSharedFileYesToAll = 2;
constexpr int kSharedFileNo = 3;

// Asks whether to remove a shared file nothing uses any more: one of the
// answers above. It is the question's dialog (wizard/), which both removals
// show: the uninstaller's, and the rollback of a cancelled installation,
// without an owner; tests answer through it.
using SharedFileQuestion = int (*)(HWND owner, const char* caption, const char* text);
extern SharedFileQuestion g_shared_file_question;

// Deletes the file (a file or shortcut line). Without a window (a silent
// rollback) nobody is asked. A file still there at the end joins the restart
// deletion list; one that waits to be replaced at restart is left alone.
void remove_installed_file(HWND window, const char* path);

enum class SharedRemoval { still_used, kept, removed };

// Counts the shared file down and, at zero, asks and removes it. A file the
// user keeps has lost its count all the same: nothing counts on it any more.
SharedRemoval remove_shared_file(HWND window, const char* path);
