/*
 * Carries the preview from its options to its exit status. It checks for the tools, builds or
 * takes the package, reads its facts and walks it under Wine, then packs the pictures and writes
 * the contact sheet and a summary. Progress goes to standard error and the summary to standard
 * output, so either can be redirected alone. Scopes decide the clean-up: the Wine session ends
 * before the pictures are packed, and the work folder that held its prefix goes last.
 */
#include "preview_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "contact_sheet.h"
#include "inspect.h"
#include "package_facts.h"
#include "package_file.h"
#include "package_walks.h"
#include "png_squeeze.h"
#include "project_reader.h"
#include "wine_session.h"

#ifndef CARROW_DEFAULT_DRIVER
#define CARROW_DEFAULT_DRIVER "carrow-driver.exe"
#endif

namespace preview {

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailure = 1;
constexpr int kLowestDpi = 48, kHighestDpi = 480;
constexpr const char* kDriverName = "carrow-driver.exe";

// The driver beside this program (where the build and an installation put
// it), else the build tree's own.
fs::path find_driver(const char* program) {
    // The folder comes from the program's path as given, so a bare name means the current folder.
    const fs::path beside = fs::path(program).parent_path() / kDriverName;
    return fs::exists(beside) ? beside : fs::path(CARROW_DEFAULT_DRIVER);
}

// A folder of its own under the system's temporary folder, for the prefix,
// the built package and the driver's output; removed when the preview ends.
class WorkFolder {
public:
    WorkFolder() {
        // mkdtemp replaces the six X in place, so the pattern must be a writable string;
        // afterwards it holds the real path.
        std::string pattern = (fs::temp_directory_path() / "carrow-preview-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~WorkFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The extension alone decides, and case counts. "app.toml" is built as "app-setup.exe" in the work
// folder and disappears with it; anything else is taken as a finished package and only made
// absolute.
fs::path package_to_preview(const PreviewOptions& options, const fs::path& stub, const fs::path& work) {
    if (options.input.extension() != ".toml") return fs::absolute(options.input);
    const fs::path package = work / (options.input.stem().string() + "-setup.exe");
    build::build_package(build::read_project(options.input), stub, package, nullptr, 0);
    return package;
}

ProgressNote progress_line() {
    // When standard error is not a terminal the notes are dropped, so a log gets no control
    // sequences.
    if (!isatty(STDERR_FILENO)) return [](const std::string&) {};
    return [](const std::string& text) {
        // Returns to the line's start and erases it, so a shorter note leaves nothing of a longer
        // one. Without a line feed the text needs the flush to show at once.
        std::fprintf(stderr, "\r\033[Kpreview: %s", text.c_str());
        std::fflush(stderr);
    };
}

}  // namespace

// The options are bound by reference and filled while the command line is parsed, so the object
// must live at least until then.
CLI::App* add_preview_command(CLI::App& app, PreviewOptions& options) {
    CLI::App* command = app.add_subcommand("preview", "photograph and check every page of a package under Wine");
    command->add_option("package", options.input, "the package, or a project file (.toml)")->required();
    command->add_option("-o,--output", options.output, "the folder for the pictures and index.html")->required();
    // The delimiter splits one argument into several values, and each must lie between 48 and 480.
    command->add_option("--dpi", options.dpis, "the resolutions to show, such as 96,144,192 (default: 96)")
        ->delimiter(',')
        ->check(CLI::Range(kLowestDpi, kHighestDpi));
    command->add_flag("--strict", options.strict, "exit with 1 when anything was found");
    return command;
}

int run_preview(const PreviewOptions& options, const fs::path& stub, const char* program) {
    if (const std::optional<std::string> missing = missing_tools_message()) {
        std::cerr << "carrow-build: error: " << *missing << "\n";
        return kExitFailure;
    }
    const auto start = std::chrono::steady_clock::now();
    fs::create_directories(options.output);
    // Declared before the session, so it is destroyed after it on every way out, exceptions
    // included.
    WorkFolder work;
    const fs::path package = package_to_preview(options, stub, work.path());
    // Read from the package file itself, so a built package and a given one are treated alike from
    // here on.
    const PackageFacts facts =
        read_package_facts(build::inspect_package(build::read_binary_file(package), {}).report);
    const ProgressNote note = progress_line();
    note("starting Wine");
    // Declared outside the block because it has to outlive the session.
    PreviewResult result;
    {
        WineSession wine(work.path());
        const WalkSetup setup{find_driver(program), package, fs::absolute(options.output), work.path(), options.dpis};
        result = walk_package(wine, setup, facts, note);
    }
    if (isatty(STDERR_FILENO)) std::fprintf(stderr, "\r\033[K");
    // The return value is not needed: a picture that cannot be repacked stays as the driver wrote
    // it and still appears on the sheet.
    for (const Picture& picture : result.pictures) squeeze_png(options.output / picture.file);
    const fs::path sheet = options.output / "index.html";
    write_contact_sheet(sheet, options.input.filename().string(), result);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Adding 0.5 before the cast rounds to the nearest second: 12.6 prints as 13.
    std::cout << sheet.string() << ": " << result.pictures.size() << " pictures, " << result.findings.size()
              << " findings, " << int(seconds + 0.5) << " s\n";
    for (const Finding& f : result.findings)
        std::cout << "  " << f.page << " (" << f.language << ", " << f.dpi << " dpi): " << f.kind
                  << (f.control.empty() ? "" : " " + f.control) << (f.text.empty() ? "" : ": " + f.text) << "\n";
    return options.strict && !result.findings.empty() ? kExitFailure : 0;
}

}  // namespace preview
