// The install log: the lines from which the product is later removed, kept in
// memory for the install log file and, for what a rollback must undo, written
// at once to the live log in the temporary folder.
#pragma once

// Line kinds: the letter that starts a body line.
constexpr char kLogFolder = 'a';
constexpr char kLogFile = 'b';
constexpr char kLogValue = 'c';
constexpr char kLogEndLaunch = 'd';
constexpr char kLogKey = 'e';
constexpr char kLogEndRegistration = 'f';
constexpr char kLogSharedFile = 'g';
constexpr char kLogShortcut = 'h';

// Records "kind,text" (or the kind alone when there is no text). A line
// already recorded (letter case aside) is not recorded again; with the
// special-folder check a text equal to a resolved special folder is not
// recorded at all; with the live flag the line goes to the live log too.
// Called from the install worker only.
void record_log_line(char kind, const char* text, bool live, bool skip_special_folder);
