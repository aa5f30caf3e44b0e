// Frees everything the installer state holds, in a fixed order; safe with any
// subset of the resources created.
#pragma once

void shutdown_installer();
