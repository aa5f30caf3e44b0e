// The install log: the lines from which the product is later removed, kept in
// memory for the install log file and, for what a rollback must undo, written
// at once to the live log in the temporary folder.
#pragma once
#include <stddef.h>
#include <stdint.h>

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
// Whether the whole line, line feed included, is recorded (letter case aside).
bool is_log_line_recorded(const char* line);

// The system's uninstall entries: the product's own is this key and its name,
// under HKEY_LOCAL_MACHINE.
inline constexpr char kUninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Every temporary file of the program carries this prefix.
constexpr char kTempFilePrefix[] = "CRW";
// A new unique name in the temporary folder, whose empty file the system has
// just created; none when it cannot. The caller frees it.
char* new_temp_name();

// Line 1 of every log; the reader rejects a file that does not start with it.
constexpr char kLogSignature[] = "=== Carrowsetup log file ===";

// The line format has no escape: a path holding a comma is recorded as it
// stands. Lines of kinds a, b, g and h carry one path, so their reader takes
// the whole text after the kind and its comma.

// The install log's file name for an uninstaller file name: the name with
// its last extension (if any) replaced by ".log". A new text, or none.
char* install_log_name(const char* uninstaller_file_name);

// The uninstaller path and the install log path in the install folder, from
// the values that "%InstallPath%" and "%UninstallerFileName%" hold now.
void compute_uninstaller_paths();

// Takes the temporary names of the live log and the uninstaller image, opens
// the live log and records the four header lines, then the body of an
// earlier log of the same product at the install log path.
void start_install_log();

// Writes the uninstaller image from the mapped package, for the finish step
// to move into place.
void make_uninstaller_image(const uint8_t* package, size_t package_size);

// After the file phase, when an uninstaller is wanted: the "b" lines of the
// uninstaller and of the install log, live only for a file not there yet.
void record_uninstaller_files();

// When an uninstaller is wanted: the system's uninstall entry for the
// product and the "e" line that removes it again.
void write_uninstall_registration();

// The end of the worker: the live log closed; when committed it is deleted
// and, with an uninstaller wanted, the install log written and the
// uninstaller moved into place. Uncommitted, the live log stays for the
// rollback. The image's temporary name is removed in every case.
void finish_install_log(bool committed);
