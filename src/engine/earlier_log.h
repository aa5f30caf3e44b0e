// The upgrade carry-over: an installation over an earlier one of the same
// product takes over the body of the earlier install log, which its own log
// replaces.
#pragma once

// Records the lines of the earlier log at the install log path that may be
// carried over, when an uninstaller is wanted and the log is the earlier
// installation's own: the product's uninstall entry names the uninstaller
// beside it, its header is a log's of this product, and every line parses.
void take_over_earlier_log();
