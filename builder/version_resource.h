// The setup program's version resource (VS_VERSIONINFO): what Explorer's
// properties and a download's security prompt show of the package.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "byte_buffer.h"

namespace build {

struct VersionStrings {
    std::string version;  // "1.2.3.4"; its numbers also fill the fixed part
    std::vector<std::pair<std::string, std::string>> strings;  // key, value; UTF-8, empty values left out
};

Bytes version_resource(const VersionStrings& version);

// The first four numbers of a version text ("1.2.3-beta": 1, 2, 3, 0) as
// the fixed part's two halves.
std::pair<uint32_t, uint32_t> version_numbers(const std::string& version);

}  // namespace build
