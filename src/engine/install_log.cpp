#include "engine/install_log.h"

// The log itself arrives with the install log work; until then nothing is
// recorded.
void record_log_line(char, const char*, bool, bool) {}
