// The install log's line format, shared by its writer and its readers.
#pragma once

// Line kinds: the letter that starts a body line.
constexpr char kLogFolder = 'a';
constexpr char kLogFile = 'b';
constexpr char kLogValue = 'c';
constexpr char kLogEndLaunch = 'd';
constexpr char kLogKey = 'e';
constexpr char kLogEndRegistration = 'f';
constexpr char kLogSharedFile = 'g';
constexpr char kLogShortcut = 'h';

// Kinds only the live log carries, for the rollback to put back what the
// installation replaced or changed; the install log never holds them, so a
// removal never meets them.
// "kept name,path": the file that stood at the path, kept under the name in
// the path's own folder.
constexpr char kLogKeptFile = 'k';
// "root number,type,data in hexadecimal,key path,value name": a registry
// value as it was before the installation set it.
constexpr char kLogKeptValue = 'v';

// Line 1 of every log; the reader rejects a file that does not start with it.
constexpr char kLogSignature[] = "=== Carrowsetup log file ===";

// The line format has no escape: a path holding a comma is recorded as it
// stands. Lines of kinds a, b, g and h carry one path, so their reader takes
// the whole text after the kind and its comma.

// Every line, the last included, ends with one line feed.
constexpr char kLogLineFeed = '\n';
constexpr int kLogHeaderLines = 4;
