// Values given on the command line (-D NAME=VALUE), so that a CI job can
// pass what only it knows, such as the version: each fills the placeholders
// "${NAME}" of the project text, or else sets [variables] NAME.
#pragma once
#include <string>

#include <toml++/toml.h>

#include "project.h"

namespace build {

// The project text with every "${NAME}" replaced by its value, escaped for
// a TOML string between double quotes; `used` collects the names filled.
// A placeholder without a value is refused at its place.
std::string fill_placeholders(const std::string& text, const Defines& defines, const std::string& file,
                              std::vector<std::string>& used);

// Sets [variables] NAME for each define that filled no placeholder; a name
// the table has already, in any case and with or without percent signs,
// takes the new value.
void apply_defines(toml::table& project, const Defines& defines, const std::vector<std::string>& used);

}  // namespace build
