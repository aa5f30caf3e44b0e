// The folder tokens' resolved paths: token i resolves to entry i of the
// installer state's folder path list.
#pragma once
#include <windows.h>

#include "frame/folder_tokens.h"

// The shell writes folder paths into buffers of this size.
constexpr int kFolderPathSize = MAX_PATH;

// Resolves a token into buffer (kFolderPathSize bytes) and returns buffer:
// the shell's folder, else the token's fallback, else an empty text. A
// position outside the table resolves as "<Temp>". The caller's buffer keeps
// the main thread and the install worker apart.
char* resolve_folder_token(int index, char* buffer);

// Appends the resolved path of every folder token, in token order, to the
// folder path list. Runs once, in start-up stage 0.
void append_folder_token_paths();
