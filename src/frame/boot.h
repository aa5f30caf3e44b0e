// The boot: the entry routine and the unpacking of the packed program. After
// linking, the build deflates the program's code and constant data into a
// section of their own; the entry routine inflates them into place before
// anything else runs. The boot, the memory routines, the library search
// restriction and the deflate decoder stay unpacked (cmake/stub_sections.ld).
#pragma once

#include <stdint.h>

// The program's life once it is in place (program/entry.cpp); its result is
// the process's exit code.
uint32_t run_process();
