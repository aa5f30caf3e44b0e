// The folder tokens ("<ProgramFiles>", ...) and their resolved paths. Token i
// of the table resolves to entry i of the installer state's folder path list.
#pragma once

constexpr int kFolderTokenCount = 25;

// The token text of a table position ("<AppData>" for 0); none outside the table.
const char* folder_token(int index);

// Appends the resolved path of every folder token, in token order, to the
// folder path list. Runs once, in start-up stage 0.
void append_folder_token_paths();
