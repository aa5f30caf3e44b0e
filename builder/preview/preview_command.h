// carrow-build preview: runs a package, or the package a project makes,
// under a private Wine and writes a picture of every page it shows, in
// every language and resolution asked for, with a contact sheet of them
// and of what did not look right.
#pragma once
#include <filesystem>
#include <vector>

#include <CLI/CLI.hpp>

namespace preview {

struct PreviewOptions {
    std::filesystem::path input;   // a package, or a project file (.toml)
    std::filesystem::path output;  // the folder for the pictures and index.html
    std::vector<int> dpis{96};
    bool strict = false;
};

CLI::App* add_preview_command(CLI::App& app, PreviewOptions& options);

// Exit status: 0, or 1 when it could not run or (strict) found anything.
int run_preview(const PreviewOptions& options, const std::filesystem::path& stub, const char* program);

}  // namespace preview
