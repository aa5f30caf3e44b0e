// The uninstaller's start: the program started from the installation folder
// cannot delete its own file, so it hands the removal to a copy of itself in
// the temporary folder, which removes the product and then has a batch file
// delete the copy once it has ended.
#pragma once

// Page texts of the uninstall window, written for the current language.
constexpr int kUninstallCaptionText = 0;
constexpr int kUninstallTitleText = 1;
constexpr int kUninstallDescriptionText = 2;
constexpr int kUninstallProductText = 9;

// The install log a command line names. Its argument (what follows the
// quoted program path, without surrounding spaces) counts when it is longer
// than ".log" and ends with it in any letter case; is_copy then tells that
// this process is the copy. Otherwise the log beside the program, named like
// it. A new text, none when memory ran out.
char* install_log_path(const char* command_line, bool* is_copy);

// The batch file that retries deleting the program until its process has
// ended, then deletes itself. A new text.
char* self_removal_batch_text(const char* program_path, const char* batch_path);

// The first start asks and hands over to the copy; the copy shows the
// uninstall window and then starts the batch file. A log that is missing or
// not an install log ends the start without a word.
void run_uninstaller_start();
