// What Windows refuses in a file or folder name, and how it compares names:
// the checks the builder makes before a package could fail at install time.
#pragma once
#include <string>

namespace build {

// The longest path the setup program can create, its NUL not counted.
constexpr size_t kMaxPathLength = 259;

// Why Windows cannot create a file or folder of this name, or empty when it
// can: a character no name may hold, a device name such as "CON" or "lpt1.txt",
// a trailing dot or space (which Windows drops, so another file is written).
std::string name_refusal(const std::string& name);

// The name as Windows compares names: letters of the code page in upper case.
std::string folded_name(const std::string& name, unsigned code_page);

}  // namespace build
