// The setup program's own icon and version: the project's .ico becomes the
// stub's program icon (group 100, every image, PNG ones included) and its
// product fields a version resource, written into the stub's resources.
#pragma once
#include <filesystem>

#include "byte_buffer.h"
#include "project.h"

namespace build {

// Whether the project asks for either.
bool wants_setup_resources(const Product& product);

// The stub with the project's icon and version resource; refused when the
// stub's resources cannot be rewritten or the stub would grow past what the
// package header's 16-bit archive offset can point behind.
Bytes with_setup_resources(const Bytes& stub, const Project& project, const std::filesystem::path& output);

}  // namespace build
