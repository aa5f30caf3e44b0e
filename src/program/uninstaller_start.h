// The uninstaller's start: the program started from the installation folder
// cannot delete its own file, so it hands the removal to a copy of itself in
// the temporary folder, which removes the product and then has a batch file
// delete the copy once it has ended.
#pragma once
#include <windows.h>

// Page texts of the uninstall window, written for the current language.
constexpr int kUninstallCaptionText = 0;
constexpr int kUninstallTitleText = 1;
constexpr int kUninstallDescriptionText = 2;
constexpr int kUninstallProductText = 9;

// What a copy started before the question inherits from the first start:
// its process and the event it sets when the user confirmed. No event for
// a copy started after the question.
struct FirstStart {
    HANDLE process;
    HANDLE confirmed;
};

// The install log a command line names. Its argument (what follows the
// quoted program path, without surrounding spaces) counts when it is longer
// than ".log" and ends with it in any letter case; is_copy then tells that
// this process is the copy. Otherwise the log beside the program, named like
// it. A new text, none when memory ran out. The numbers of the first start's
// two handles, each followed by a blank, may lead the argument.
char* install_log_path(const char* command_line, bool* is_copy, FirstStart* first);

// The batch file that retries deleting the program until its process has
// ended, then deletes itself. A new text.
char* self_removal_batch_text(const char* program_path, const char* batch_path);

// The copy's start-up takes as long as the first start's, so the first start
// of a removal that will ask starts it first thing, to run while the first
// start loads its libraries, reads the log and asks. The copy inherits the
// first start's process, which it waits for so that the program file here
// is free before it removes anything, and the event set when the user
// confirmed: a No, a log that cannot be read, or the first start killed
// ends the copy without a word. Needs the program's path and folder and the
// temporary folder; does nothing in the copy or a silent removal.
void start_waiting_copy();

// The first start asks and tells the copy the answer, or in a silent
// removal starts the copy and waits for it; the copy shows the uninstall
// window when the user confirmed, and then starts the batch file. A log
// that is missing or not an install log ends the start without a word.
void run_uninstaller_start();
