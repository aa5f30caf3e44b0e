// The runs of a package that opted in to unattended use: the switches of its
// command line, the safe answers of a silent run and the installation without
// a wizard.
#pragma once
#include <windows.h>
#include <stdint.h>

// The message box answerer of a silent run: no box, the safe answer of its
// buttons (No, Cancel, Abort, else OK).
int answer_safely(HWND owner, const char* text, const char* caption, UINT style);

// For a package whose header says it reads its command line, before the
// package is checked: the opt-in and /S, so that a package found damaged
// ends with its exit code, and without a box when silent.
void take_switches_before_the_check();

// Reads the command line into the state: the switches, the folder preset,
// the language, the diagnostic log and, for /S, the safe answers. False
// when the run ends here: an unknown switch or language (with the bad command
// line's exit code) or the switch list that /? asked for.
bool apply_command_line();

// The installation as the wizard would run it with every page left forward:
// the lists of the pages before the installing page, then the install worker
// on this thread; the end of the run takes the installing and finish pages'.
void run_silent_installation();

// Notes the end of the run with its exit code and closes the diagnostic log.
void finish_diagnostic_log(uint32_t exit_code);

// Whether the command line of an uninstaller of such a package asks for a
// silent removal: "/S" alone or before the log path. Moves past the switch.
bool take_silent_switch(const char*& argument);
