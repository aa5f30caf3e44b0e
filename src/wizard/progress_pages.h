// The installing page, whose creation starts the install worker, and the
// finish page, which reports the outcome and offers the restart or the
// finish items.
#pragma once
#include "wizard/page_steps.h"

extern const PageSteps kInstallingPageSteps;
extern const PageSteps kFinishPageSteps;
