// Checks of what the project installs, made before anything is written:
// a group that installs nothing, two files with one target, a target the
// setup program cannot create or that cannot fit a Windows path.
#pragma once
#include <string>
#include <vector>

#include "project.h"

namespace build {

// Why a group's target folder cannot work, or empty: it must start at a
// variable, a folder token or a drive, and no part may climb out of it.
std::string target_folder_refusal(const std::string& folder);

// Refuses what cannot be installed as the project's groups choose it, and
// returns warnings ("file:line:column: warning: ...") for what depends on
// the folder the user chooses.
std::vector<std::string> check_installed_files(const Project& project);

}  // namespace build
