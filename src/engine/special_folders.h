// The folder tokens ("<ProgramFiles>", ...) and their resolved paths. Token i
// of the table resolves to entry i of the installer state's folder path list.
#pragma once
#include <windows.h>

constexpr int kFolderTokenCount = 25;
// The shell writes folder paths into buffers of this size.
constexpr int kFolderPathSize = MAX_PATH;

constexpr int kAppDataToken = 0;
constexpr int kCommonProgramsToken = 4;
constexpr int kProgramsToken = 16;
constexpr int kQuickLaunchToken = 17;
constexpr int kTempToken = 22;
constexpr int kWindowsToken = 24;

// The token text of a table position ("<AppData>" for 0); none outside the table.
const char* folder_token(int index);

// Resolves a token into buffer (kFolderPathSize bytes) and returns buffer:
// the shell's folder, else the token's fallback, else an empty text. A
// position outside the table resolves as "<Temp>". The caller's buffer keeps
// the main thread and the install worker apart.
char* resolve_folder_token(int index, char* buffer);

// Appends the resolved path of every folder token, in token order, to the
// folder path list. Runs once, in start-up stage 0.
void append_folder_token_paths();
