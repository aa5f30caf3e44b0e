// The shortcuts folder page: the program group's name and whether the
// group, desktop and quick launch shortcuts are made.
#pragma once
#include "wizard/page_steps.h"

extern const PageSteps kShortcutsPageSteps;
