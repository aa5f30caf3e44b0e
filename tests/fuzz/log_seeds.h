// Install logs for the log reader's fuzz target: a log with every line kind,
// as the install worker writes it, and logs damaged at their edges.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "package_writer.h"

std::vector<std::pair<std::string, testpkg::Bytes>> log_seeds();
