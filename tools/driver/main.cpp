#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver_errors.h"
#include "driver_session.h"
#include "step_catalog.h"

// Arguments such as "*" must reach the steps as written, never expanded
// into file names by the C runtime.
extern "C" {
int _dowildcard = 0;
}

namespace {

constexpr int kExitPassed = 0;
constexpr int kExitStepFailed = 1;
constexpr int kExitBadCommandLine = 2;

int run_steps(const std::vector<carrow_driver::PlannedStep>& steps) {
    carrow_driver::DriverSession session;
    for (std::size_t index = 0; index < steps.size(); ++index) {
        const carrow_driver::PlannedStep& step = steps[index];
        try {
            step.definition->run(session, step.arguments);
        } catch (const carrow_driver::StepFailure& failure) {
            std::fprintf(stderr, "step %u %.*s: %s\n", static_cast<unsigned>(index + 1),
                         static_cast<int>(step.definition->name.size()), step.definition->name.data(),
                         failure.what());
            // A program left waiting in a dialog would keep the test run from finishing.
            if (session.target.is_launched() && !session.target.exit_code()) {
                session.target.terminate();
                std::fprintf(stderr, "the launched program was terminated\n");
            }
            return kExitStepFailed;
        }
    }
    return kExitPassed;
}

}  // namespace

int main(int argc, char** argv) {
    // The output is read by test scripts on the Unix side of Wine, which
    // expect plain "\n" line ends rather than the C runtime's "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::vector<std::string> words(argv + 1, argv + argc);
    std::vector<carrow_driver::PlannedStep> steps;
    try {
        steps = carrow_driver::plan_steps(words);
    } catch (const carrow_driver::UsageError& error) {
        std::fprintf(stderr, "carrow-driver: %s\n%s", error.what(), carrow_driver::usage_text().c_str());
        return kExitBadCommandLine;
    }
    return run_steps(steps);
}
