// The folder tokens ("<ProgramFiles>", ...) that texts of the setup script
// hold in place of special folders; what each resolves to is the engine's.
#pragma once

constexpr int kFolderTokenCount = 25;

constexpr int kAppDataToken = 0;
constexpr int kCommonProgramsToken = 4;
constexpr int kProgramsToken = 16;
constexpr int kQuickLaunchToken = 17;
constexpr int kTempToken = 22;
constexpr int kWindowsToken = 24;

// The token text of a table position ("<AppData>" for 0); none outside the table.
const char* folder_token(int index);
