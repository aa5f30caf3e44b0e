// Takes a setup package apart again into the plan that writes it, so that a
// test can change what the builder would refuse (a product name, say) in a
// package the builder made. Host only.
#pragma once
#include <string>

#include "package_writer.h"

namespace testpkg {

// The stub, entry area, required space and inflated script of the package.
PackagePlan read_package_plan(const Bytes& package);

// Replaces the product record's name (its first text) in the script.
void rename_product(Bytes& script, const std::string& name);

}  // namespace testpkg
