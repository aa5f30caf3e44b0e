#include "wizard/page_steps.h"

#include "frame/installer_state.h"

namespace {

// One row a page index; a page's file defines its row's record.
const PageSteps kNoSteps = {};
const PageSteps* const kStepsByPage[kPageCount] = {
    &kNoSteps,  // 0 language
    &kNoSteps,  // 1 welcome
    &kNoSteps,  // 2 license
    &kNoSteps,  // 3 readme
    &kNoSteps,  // 4 reserved
    &kNoSteps,  // 5 reserved
    &kNoSteps,  // 6 destination folder
    &kNoSteps,  // 7 reserved
    &kNoSteps,  // 8 shortcuts folder
    &kNoSteps,  // 9 ready
    &kNoSteps,  // 10 installing
    &kNoSteps,  // 11 finish
    &kNoSteps,  // 12 uninstall window
};

}  // namespace

const PageSteps& page_steps(int page_index) {
    if (page_index < 0 || page_index >= kPageCount) return kNoSteps;
    return *kStepsByPage[page_index];
}
