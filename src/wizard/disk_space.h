// The free space of a drive, as the destination page shows and checks it.
#pragma once
#include <windows.h>

constexpr int kSpaceTextSize = 16;  // "4294967295 Kb"

// Bytes available to the user on the drive with the letter ("%c:"); 0 when
// the drive cannot tell.
ULONGLONG free_bytes_on_drive(char letter);
// Kilobytes below 1,000,000 KB ("%u Kb"), megabytes from there on ("%u Mb").
void format_free_space(ULONGLONG bytes, char* text);
// A number of bytes as whole kilobytes ("%u Kb").
void format_kilobytes(DWORD bytes, char* text);
