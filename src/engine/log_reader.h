// Reading an install log (or the live log of a cancelled installation) for
// the uninstall worker: the product's texts and look from the header, the
// body for the worker to replay.
#pragma once
#include <windows.h>

#include "readers/log_text.h"

// The whole file with one zero byte after it, from the private heap; none
// when it cannot be read. Others may go on reading it, and with the sharing
// of writes, writing it.
char* read_whole_file(const char* path, DWORD* size, DWORD sharing = FILE_SHARE_READ);

// Reads the whole file into g_state.log_text, restores the product title,
// name and look from the header and points g_state.log_body at the body.
// False, with nothing read, when the file cannot be read or its header is
// not a log's; nothing is reported.
bool read_install_log(const char* path);
// The same for a log's text already in memory (size bytes and a zero byte,
// from the private heap), which it takes over: freed when it is not a log.
bool take_install_log_text(char* text, DWORD size);
// The same without taking over the header's texts and look, which the
// caller gets in header: for a log left by another run.
bool take_log_body(char* text, DWORD size, LogHeader& header);
// Frees the text read and forgets the body.
void release_install_log();
