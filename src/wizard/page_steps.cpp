#include "wizard/page_steps.h"

#include "frame/installer_state.h"
#include "wizard/destination_page.h"
#include "wizard/intro_pages.h"
#include "wizard/progress_pages.h"
#include "wizard/shortcuts_page.h"
#include "wizard/uninstall_window.h"

namespace {

// One row a page index; a page's file defines its row's record.
const PageSteps kNoSteps = {};
const PageSteps* const kStepsByPage[kPageCount] = {
    &kLanguagePageSteps,  // 0 language
    &kWelcomePageSteps,  // 1 welcome
    &kLicensePageSteps,  // 2 license
    &kReadmePageSteps,  // 3 readme
    &kNoSteps,  // 4 reserved
    &kNoSteps,  // 5 reserved
    &kDestinationPageSteps,  // 6 destination folder
    &kNoSteps,  // 7 reserved
    &kShortcutsPageSteps,  // 8 shortcuts folder
    &kNoSteps,  // 9 ready
    &kInstallingPageSteps,  // 10 installing
    &kFinishPageSteps,  // 11 finish
    &kUninstallWindowSteps,  // 12 uninstall window
};

}  // namespace

const PageSteps& page_steps(int page_index) {
    if (page_index < 0 || page_index >= kPageCount) return kNoSteps;
    return *kStepsByPage[page_index];
}
