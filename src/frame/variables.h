// The variable table: names with their percent signs ("%InstallPath%") and
// their values, two paired string lists of the installer state. Names match
// without regard to case; lookups find the first entry of a name.
#pragma once
#include "frame/strlist.h"

// The variables the program itself reads or writes; all others come from the
// setup script.
constexpr char kInstallPathVariable[] = "%InstallPath%";
constexpr char kShortcutsGroupVariable[] = "%ShortcutsGroup%";
constexpr char kUninstallerFileNameVariable[] = "%UninstallerFileName%";
// The day of the installation, YYYYMMDD, as the system's list of installed
// programs expects it.
constexpr char kInstallDateVariable[] = "%InstallDate%";

// How much one expansion may lengthen a text, far past any real path or
// value: a longer result would only come from names that never stop
// standing for themselves.
constexpr int kExpansionGrowthLimit = 32768;

// Appends an entry without looking for an existing one of the name.
bool add_variable(const char* name, const char* value);
// Replaces the value of the name's first entry, or appends a new entry.
bool set_variable(const char* name, const char* value);
// The value of the name's first entry (borrowed), or none.
const char* get_variable(const char* name);

// Sets the installation day from the local clock.
void set_install_date_variable();

// A new text in which each entry, in table order, replaced its name: a value
// naming a later entry is expanded further, one naming an earlier entry is not.
char* expand_variables(const char* text);
// The comma-separated entry split into the list's fields first, then each
// field expanded, so that a value holding a comma (a folder the user typed)
// stays within its field. False, with no fields, when memory ran out.
bool split_expanded_fields(StrList& fields, const char* text);
// A new text in which every folder token ("<ProgramFiles>") is replaced by its
// entry of the folder path list.
char* expand_folder_tokens(const char* text);
