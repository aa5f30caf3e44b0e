// Only a regular file has an end known before it is read: a FIFO may wait
// for a writer for ever and a device such as /dev/zero never ends. The
// builder refuses to read anything else.
#pragma once
#include <filesystem>
#include <string>

namespace build {

// "a FIFO", "a device", ... for what is not a regular file; empty for a
// regular file and for a path where nothing is.
std::string irregular_kind(std::filesystem::file_type type);
// The path's kind, with links followed.
std::string irregular_kind(const std::filesystem::path& path);

// The reason given with every refusal of such a file.
constexpr const char* kOnlyRegularFiles = "only a regular file has an end known before it is read";

}  // namespace build
