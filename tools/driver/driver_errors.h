#pragma once

#include <stdexcept>

namespace carrow_driver {

// A step ran but did not see what it expected; the message says both.
class StepFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command line cannot be turned into steps; nothing has been run yet.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace carrow_driver
