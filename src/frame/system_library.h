// Loading system libraries without ever searching the program's own folder:
// a setup program runs from a downloads folder, where a planted DLL with a
// system library's name would otherwise be loaded.
#pragma once
#include <windows.h>

// Restricts the search path of every later load (and of the dependencies of
// the libraries loaded) to the system folder. Runs first in the entry routine.
void restrict_library_search_to_system_folder();

// Loads a library by its file name from the system folder, by full path.
HMODULE load_system_library(const char* file_name);
