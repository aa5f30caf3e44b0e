// Errors in the conventions of compilers: "file:line:column: error: message".
// Everything the builder refuses is thrown as a BuildError and reported once,
// at the top, so no half-written package is ever left behind.
#pragma once
#include <stdexcept>
#include <string>

namespace build {

struct SourcePlace {
    std::string file;
    unsigned line = 0;    // 0: the file as a whole
    unsigned column = 0;
};

// "place: KIND: message", the place as compilers print it.
std::string located(const SourcePlace& place, const std::string& kind, const std::string& message);

class BuildError : public std::runtime_error {
public:
    BuildError(SourcePlace place, const std::string& message)
        : std::runtime_error(message), place_(std::move(place)) {}
    const SourcePlace& place() const { return place_; }
    // The line a user reads: place, "error:", message.
    std::string formatted() const;

private:
    SourcePlace place_;
};

}  // namespace build
