// The setup script of a project: its records in the order the stub needs
// them (variables before the product, whose previous-install lookup may
// replace %InstallPath%; the product before the page-enable record, whose
// dialog ids depend on the layout), ended by the end marker.
#pragma once
#include "byte_buffer.h"
#include "project.h"

namespace build {

Bytes write_script(const Project& project);

}  // namespace build
