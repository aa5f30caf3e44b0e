// A file entry's stored data on its way into the open target file, in
// bounded slices: raw data straight from the package, compressed data
// inflated through one buffer of a fixed size. So a file of any size the
// format allows (up to 4 GiB - 1) needs neither a view of the package nor a
// block of memory of its size, which a 32-bit process could not have.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "frame/progress_bar.h"
#include "readers/archive_walk.h"

// ERROR_SUCCESS once every byte is written, else the error of the failed
// write (ERROR_DISK_FULL for a short one), or ERROR_NOT_ENOUGH_MEMORY when
// the buffer or a view of the package cannot be had. A compressed entry moves
// the bar by its stored bytes; a damaged stream ends its file where it breaks
// off, at most at the recorded size.
DWORD write_entry_content(HANDLE file, const EntryArea& area, const ArchiveEntry& entry, ProgressBar* bar,
                          uint32_t progress_denominator);
