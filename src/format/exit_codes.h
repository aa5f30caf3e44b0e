// The process exit codes of a package that opted in to unattended runs, the
// ones deployment tools already read from other installers. A package that
// did not opt in always ends with kExitSuccess.
#pragma once
#include <stdint.h>

namespace format {

constexpr uint32_t kExitSuccess = 0;
constexpr uint32_t kExitBadCommandLine = 87;
constexpr uint32_t kExitCancelled = 1602;
constexpr uint32_t kExitFailed = 1603;  // rolled back
constexpr uint32_t kExitDamaged = 1620;
constexpr uint32_t kExitRestartStarted = 1641;
constexpr uint32_t kExitRestartNeeded = 3010;

}  // namespace format
