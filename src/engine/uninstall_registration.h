// The system's uninstall entry of the product: a key named after the product
// below the system's uninstall key, which names the product's uninstaller.
#pragma once
#include <stdint.h>

// Whose uninstaller the product's entry names now: none (no entry, or one
// without a command), the one this installation places (quoted or not), or
// another (a second installation of the product elsewhere, or another
// product of that name).
enum class RegisteredUninstaller { none, this_one, another };
RegisteredUninstaller registered_uninstaller();

// When an uninstaller is wanted: the entry for the product and the "e" line
// that removes it again; 0, or the system's error code of a value that could
// not be written. A product whose name would not read back from its log
// line, or whose entry names another uninstaller, is not registered, and
// that is no error: the entry is left as it is.
uint32_t write_uninstall_registration();

// The entry's key below HKEY_LOCAL_MACHINE; a new text, or none.
char* uninstall_key_path();
