/*
 * Turns step argument text into integers, seconds and milliseconds. Both parsers return nullopt
 * for text with trailing characters or a value above their limit; the two converters turn that
 * nullopt into 0, so only the parsers can tell bad text from a real 0.
 */
#include "argument_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace carrow_driver {

namespace {

// Longest wait a step may ask for, so that a typo cannot make a test hang
// for days.
constexpr double kMaxSeconds = 3600.0;

}  // namespace

std::optional<long long> parse_integer(std::string_view text) {
    const std::string owned(text);
    const char* digits = owned.c_str();
    const bool negative = *digits == '-';
    if (negative)
        ++digits;
    const bool hexadecimal = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // strtoull would itself skip a space or take a second sign, so "--5" and "-+5" have to be
    // refused here.
    if (*digits == '\0' || *digits == '-' || *digits == '+' || *digits == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits, &end, hexadecimal ? 16 : 10);
    if (errno != 0 || *end != '\0' || end == digits || magnitude > 0xFFFFFFFFull)
        return std::nullopt;
    const long long value = static_cast<long long>(magnitude);
    // "-1" gives -1 while "0xFFFFFFFF" gives 4294967295; the two stay different values.
    return negative ? -value : value;
}

std::optional<double> parse_seconds(std::string_view text) {
    const std::string owned(text);
    if (owned.empty() || owned[0] == '-' || owned[0] == '+' || owned[0] == ' ')
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(owned.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite rejects.
    if (*end != '\0' || !std::isfinite(value) || value > kMaxSeconds)
        return std::nullopt;
    return value;
}

long long integer_value(const std::string& text) {
    return parse_integer(text).value_or(0);
}

DWORD milliseconds_from_seconds(const std::string& text) {
    return static_cast<DWORD>(std::lround(parse_seconds(text).value_or(0.0) * 1000.0));
}

}  // namespace carrow_driver
