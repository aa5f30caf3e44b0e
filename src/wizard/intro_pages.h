// The pages before the destination folder: the language page (the offered
// languages, switching every text at once), the welcome page (its compact
// title) and the license and readme pages (the script's texts in rich edit
// controls).
#pragma once
#include "wizard/page_steps.h"

extern const PageSteps kLanguagePageSteps;
extern const PageSteps kWelcomePageSteps;
extern const PageSteps kLicensePageSteps;
extern const PageSteps kReadmePageSteps;
