// Setup scripts (inflated) for the record walk's fuzz target: every record
// type with payloads as the builder writes them, and scripts cut short.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "package_writer.h"

std::vector<std::pair<std::string, testpkg::Bytes>> script_seeds();
