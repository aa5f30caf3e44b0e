// The program's small registry operations. None of them records anything in
// the install log or shows a message: results go back to the callers, which
// own the messages. One leading backslash of a key path is ignored.
#pragma once
#include <windows.h>

// Root numbers 0..6 stand for the predefined keys HKEY_CLASSES_ROOT ...
// HKEY_DYN_DATA, with the short names "HKCR" ... "HKDD".
constexpr int kRegistryRootCount = 7;

// The predefined key of a root number; none outside 0..6, so that a number
// from a damaged log or script never turns into some other open handle.
HKEY registry_root(int number);
// The root of a short name, compared without regard to case; none for any
// other text.
HKEY registry_root_by_name(const char* name);
// The short name of a predefined root; an empty text for any other key.
const char* registry_root_name(HKEY root);

// A heap copy of a value's data (the caller frees it) with two zero bytes
// after the data, so that text data is terminated even when it was stored
// without its terminator. None when the key or value is missing or the data
// is empty. type and size, when given, receive the value's type and the
// data's size in bytes (binary data may hold zero bytes of its own).
void* read_registry_value(HKEY root, const char* key_path, const char* value_name, DWORD* type,
                          DWORD* size = nullptr);

// Creates the key when needed and sets the value: a platform error code.
LONG write_registry_value(HKEY root, const char* key_path, const char* value_name, DWORD type,
                          const void* data, DWORD size);

// A platform error code; ERROR_FILE_NOT_FOUND when the key or value is missing.
LONG delete_registry_value(HKEY root, const char* key_path, const char* value_name);

// Deletes the key when it has no subkeys, or with all of them when recursive
// is set. Without the flag a key that has subkeys is kept and the result is
// still 0. ERROR_FILE_NOT_FOUND when the key is missing; an empty key path is
// refused, as it would name the root itself.
LONG delete_registry_key(HKEY root, const char* key_path, bool recursive);
