// Project files are UTF-8; the stub shows 8-bit texts in the system's ANSI
// code page. Every text and name is converted here, and a character the code
// page cannot hold is refused rather than replaced.
#pragma once
#include <optional>
#include <string>

namespace build {

constexpr unsigned kWesternCodePage = 1252;

bool code_page_supported(unsigned code_page);

// The text in the code page, or none with `bad` naming the first character
// that does not fit (as "U+00XX 'c'") or the UTF-8 fault.
std::optional<std::string> to_code_page(const std::string& utf8, unsigned code_page, std::string& bad);

// One code point from UTF-8 at position i, which moves past it, or none
// on a malformed sequence.
std::optional<char32_t> next_code_point(const std::string& s, size_t& i);

// Back to UTF-8 for display (inspect).
std::string from_code_page(const std::string& text, unsigned code_page);

}  // namespace build
