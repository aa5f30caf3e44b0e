// The writes that complete an installation with an uninstaller: the image at
// the start, then at the commit the uninstaller in place, its registration
// and the install log. A write that fails is asked about; the user frees
// space or rights and tries again, or gives the installation up.
#pragma once
#include <windows.h>

// Asks about a write that failed: the error text (an index into the error
// texts, shown with the subject and the system's text for the error), or
// for a full drive the disk-full text; owned by the page. True when the
// user wants the write tried again.
bool ask_to_write_again(HWND page, DWORD error, int error_text, const char* subject);

// Runs write() until it returns 0, asking after each failure; false when
// the user gave up.
template <typename Write>
bool write_until_done(HWND page, Write write, int error_text, const char* subject) {
    for (DWORD error; (error = write()) != ERROR_SUCCESS;) {
        if (!ask_to_write_again(page, error, error_text, subject)) return false;
    }
    return true;
}

// The uninstaller moved into place, the uninstall registration, the install
// log, in that order: the registration never names an uninstaller that is
// not there, and the log holds the registration's line. False when the user
// gave up: what was written stays until the rollback removes it.
bool commit_installation(HWND page);
