// Reads a project file (TOML, UTF-8) into a Project, or throws a BuildError
// that names the file, line and column of the first fault.
#pragma once
#include <filesystem>

#include "project.h"

namespace build {

Project read_project(const std::filesystem::path& file, const Defines& defines = {});
Project parse_project(const std::string& toml_text, const std::filesystem::path& file, const Defines& defines = {});

}  // namespace build
