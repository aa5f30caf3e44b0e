#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace carrow_driver {

// Decimal, or hexadecimal with a 0x prefix; a leading minus is allowed so
// exit codes can be written either as -1 or as 0xFFFFFFFF.
std::optional<long long> parse_integer(std::string_view text);

// Non-negative, fractions allowed.
std::optional<double> parse_seconds(std::string_view text);

// For steps, which only run after the command line has been checked.
long long integer_value(const std::string& text);
DWORD milliseconds_from_seconds(const std::string& text);

}  // namespace carrow_driver
