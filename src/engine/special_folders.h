// The folder tokens ("<ProgramFiles>", ...) and their resolved paths.
#pragma once

// Appends the resolved path of every folder token, in token order, to the
// folder path list. Runs once, in start-up stage 0.
void append_folder_token_paths();
