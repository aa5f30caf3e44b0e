// An installation killed halfway (power loss, end task) leaves its live log
// in the temporary folder and what it replaced kept beside the new files.
// The next start of a package of the same product finishes its rollback
// before it shows anything.
#pragma once

// Every live log of this product in the temporary folder, rolled back and
// deleted. Another product's, and one still open by a running installation,
// stay as they are.
void finish_interrupted_installations();
