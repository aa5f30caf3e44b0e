/*
 * Builds the one-line form of an error, which BuildError::formatted gets by passing its stored
 * place and message to located.
 */
#include "diagnostic.h"

namespace build {

std::string located(const SourcePlace& place, const std::string& kind, const std::string& message) {
    std::string out = place.file.empty() ? "carrow-build" : place.file;
    if (place.line) out += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
    return out + ": " + kind + ": " + message;
}

std::string BuildError::formatted() const { return located(place_, "error", what()); }

}  // namespace build
