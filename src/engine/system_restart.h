// The system restart that finishes the replacements and deletions an
// installation or removal left for it.
#pragma once
#include <windows.h>

// Enables the shutdown privilege where it can and asks for a restart:
// non-zero when the system accepted.
BOOL restart_system();
