#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver_session.h"

namespace carrow_driver {

enum class ArgumentKind { text, integer, seconds, icon_name, font };

struct ArgumentDefinition {
    std::string_view name;
    ArgumentKind kind;
};

using StepAction = void (*)(DriverSession&, const StepArguments&);

struct StepDefinition {
    std::string_view name;
    std::vector<ArgumentDefinition> arguments;
    StepAction run;
};

struct PlannedStep {
    const StepDefinition* definition;
    StepArguments arguments;
};

// The whole command line is checked before anything runs, so a typo late
// in a test cannot leave a half-driven program behind. Throws UsageError.
std::vector<PlannedStep> plan_steps(const std::vector<std::string>& words);

std::string usage_text();

}  // namespace carrow_driver
