// The files of a group: its source folder walked in a stable order (names
// compared byte by byte), filtered by the include and exclude globs, as the
// folder and file entries of the archive in pre-order.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "project.h"

namespace build {

struct SourceEntry {
    std::string name;  // in the project's code page
    uint32_t depth = 0;
    bool is_file = false;
    std::filesystem::path path;  // on the build machine
};

// Globs: "*" and "?" within a name, "**" across folders; a pattern without
// "/" matches a name at any depth.
bool glob_matches(const std::string& pattern, const std::string& relative_path);

std::vector<SourceEntry> walk_sources(const FileGroup& group, unsigned code_page);

}  // namespace build
