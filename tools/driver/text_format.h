#pragma once

#include <string>
#include <string_view>

namespace carrow_driver {

// Controls may hold "\r\n" where a test naturally writes "\n"; both sides of
// a comparison go through this so only visible differences count.
std::string normalise_line_ends(std::string_view text);

// Keeps multi-line texts on one output line: line breaks become \n or \r.
std::string single_line(std::string_view text);

// single_line() in double quotes, for "expected ..., saw ..." messages.
std::string quoted(std::string_view text);

}  // namespace carrow_driver
