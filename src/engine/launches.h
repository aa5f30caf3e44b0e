// Starting a program, or opening a document with the shell's "open" verb.
#pragma once
#include "engine/run_lists.h"

struct Launch {
    const char* program;  // "open" in any letter case opens the document
    const char* file_or_arguments;
    const char* folder;   // empty: the installation folder
    bool wait;            // ignored for "open"
    bool once;
    int window_mode;      // kLaunchMinimised, kLaunchMaximised, else shown
};

constexpr int kLaunchMinimised = 1;
constexpr int kLaunchMaximised = 2;

// Nothing is reported: a program that does not start leaves its entry in
// its list. While waiting, the calling thread's windows keep repainting.
void launch_entry(const Launch& launch, const ListSlot& slot);
