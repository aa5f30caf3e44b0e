// The package's entry in the system's list of installed programs beyond the
// name and uninstaller that the installer itself registers: the version,
// publisher, links, icon, folder, size, date and, for a package that reads
// its command line, the silent removal. They are ordinary registry records
// under the product's uninstall key, so the install log records them and the
// removal takes them away like any other value.
#pragma once
#include "project.h"

namespace build {

// The project with those records after its own. A project that names none
// of the entry's keys and does not opt in to unattended runs keeps the two
// values it always had.
Project with_uninstall_entry(const Project& project);

}  // namespace build
