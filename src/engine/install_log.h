// The install log: the lines from which the product is later removed, kept in
// memory for the install log file and, for what a rollback must undo, written
// at once to the live log in the temporary folder.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "format/log_format.h"

// Records "kind,text" (or the kind alone when there is no text). A line
// already recorded (letter case aside) is not recorded again; with the
// special-folder check a text equal to a resolved special folder is not
// recorded at all, nor is a text with a line feed; with the live flag the
// line goes to the live log too. Called from the install worker only.
void record_log_line(char kind, const char* text, bool live, bool skip_special_folder);
// Records "kind,text" in the live log alone: a line for the rollback that
// the install log never carries, written even when the same line was written
// before. False when it could not be (memory, a text with a line feed).
bool record_live_only_line(char kind, const char* text);
// Whether this run wrote "kind,text" to the live log (letter case aside):
// the live log read back and searched, for the rare caller.
bool is_in_live_log(char kind, const char* text);
// A whole line of an earlier log, with its line feed, not live.
void record_whole_log_line(const char* line);
// Whether the whole line, line feed included, is recorded (letter case aside).
bool is_log_line_recorded(const char* line);

// The system's uninstall entries: the product's own is this key and its name,
// under HKEY_LOCAL_MACHINE.
inline constexpr char kUninstallKeyPrefix[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Every temporary file of the program carries this prefix.
constexpr char kTempFilePrefix[] = "CRW";
// A new unique name in the temporary folder (or the folder given), whose
// empty file the system has just created; none when it cannot. The caller
// frees it.
char* new_temp_name();
char* new_temp_name_in(const char* folder);

// The install log's file name for an uninstaller file name: the name with
// its last extension (if any) replaced by ".log". A new text, or none.
char* install_log_name(const char* uninstaller_file_name);

// The uninstaller path and the install log path in the install folder, from
// the values that "%InstallPath%" and "%UninstallerFileName%" hold now.
void compute_uninstaller_paths();

// Takes the temporary names of the live log and the uninstaller image, opens
// the live log and records the four header lines, then the body of an
// earlier log of the same product at the install log path. False when the
// header would not read back as written (a product title or name with a
// line feed, a face name with a comma): nothing is taken over then.
bool start_install_log();

// Writes the uninstaller image from the mapped package, for the commit to
// move into place; 0, or the system's error code.
uint32_t make_uninstaller_image(const uint8_t* package, size_t package_size);

// After the file phase, when an uninstaller is wanted: the "b" lines of the
// uninstaller and of the install log, live only for a file not there yet.
void record_uninstaller_files();

// The writes of the commit, each 0 or the system's error code; each writes
// beside its path and leaves nothing half-written behind it, and what was
// at the path stays when it fails. The image to the uninstaller path:
uint32_t place_uninstaller();
// The log line list written to the install log path:
uint32_t write_install_log();

// The live log's content, for the rollback of this run, also when the live
// log file could not be written: the file's part before its first failed
// write, read back, then the lines kept in memory from there on. A new text
// (size bytes and a zero byte), handed out once, or none when the run
// recorded nothing or the file's part cannot be read back.
char* take_live_log_text(uint32_t* size);

// The end of the worker: the live log closed; when committed it is deleted.
// Uncommitted, the live log stays for the rollback. The image's temporary
// name is removed in every case.
void finish_install_log(bool committed);
