#include "diagnostic.h"

namespace build {

std::string BuildError::formatted() const {
    std::string out = place_.file.empty() ? "carrow-build" : place_.file;
    if (place_.line) out += ":" + std::to_string(place_.line) + ":" + std::to_string(place_.column);
    return out + ": error: " + what();
}

}  // namespace build
