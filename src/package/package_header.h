// The package header in the stub's DOS header, the checksum over the file and
// the loading of the setup script, read from the program's own file.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "readers/package_layout.h"

// Reads the first 64 bytes; false on a failed or short read (no message).
bool read_package_header(HANDLE file, PackageHeader& header);

// Checks the Adler-32 of bytes 40 to the end against the header in one pass
// over mapped views of the file. On failure its message has been shown.
bool verify_package(HANDLE file, const PackageHeader& header);

// Reads the archive header and inflates the setup script into the installer
// state (a block of exactly the script's length prefix). False, after the
// damage message, when the script block lies outside the file, a block cannot
// be had or the stream yields nothing.
bool load_setup_script(HANDLE file, const PackageHeader& header);
