// carrow-build: turns a project file into a setup package, and takes
// packages apart again.
//   carrow-build build PROJECT [-o PACKAGE] [--stub STUB] [-j THREADS]
//   carrow-build inspect PACKAGE [--json] [--verify]
//   carrow-build preview PACKAGE-OR-PROJECT -o DIR [--dpi 96,144,192] [--strict]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "diagnostic.h"
#include "inspect.h"
#include "package_file.h"
#include "project_reader.h"
#if CARROW_PREVIEW
#include "preview/preview_command.h"
#endif

#ifndef CARROW_VERSION
#define CARROW_VERSION "0.1.0"
#endif
#ifndef CARROW_DEFAULT_STUB
#define CARROW_DEFAULT_STUB "carrowsetup.exe"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kExitFailure = 1;
constexpr int kExitUnsound = 3;  // inspect: the package has faults
// Payloads below this compress too quickly for a progress line to help.
constexpr uint64_t kProgressThreshold = uint64_t(16) << 20;
constexpr double kMebibyte = 1024.0 * 1024.0;
constexpr unsigned kMaxThreads = 1024;

enum class Verbosity { quiet, normal, verbose };

struct Options {
    Verbosity verbosity = Verbosity::normal;
    fs::path project, output, stub = CARROW_DEFAULT_STUB, package;
    bool json = false, verify = false, stub_given = false;
    unsigned threads = 0;  // 0: one a core
};

build::ProgressReport progress_line(const Options& options) {
    if (options.verbosity == Verbosity::quiet || !isatty(STDERR_FILENO)) return nullptr;
    return [](uint64_t done, uint64_t total) {
        if (total < kProgressThreshold) return;
        std::fprintf(stderr, "\rcompressing %3u%% (%.1f of %.1f MiB)", unsigned(done * 100 / total), done / kMebibyte,
                     total / kMebibyte);
        std::fflush(stderr);
    };
}

// The stub named on the command line, else the build's own, else the one
// beside this program (where an installed builder keeps it).
fs::path choose_stub(const Options& options, const char* program) {
    if (!options.stub_given && !fs::exists(options.stub)) {
        const fs::path beside = fs::path(program).parent_path() / "carrowsetup.exe";
        if (fs::exists(beside)) return beside;
    }
    return options.stub;
}

int run_build(const Options& options, const char* program) {
    const auto start = std::chrono::steady_clock::now();
    build::Project project = build::read_project(options.project);
    fs::path output = options.output;
    if (output.empty()) output = options.project.stem().string() + "-setup.exe";
    const build::ProgressReport progress = progress_line(options);
    const build::BuildSummary summary =
        build::build_package(project, choose_stub(options, program), output, progress, options.threads);
    if (progress) std::fprintf(stderr, "\r\033[K");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (options.verbosity != Verbosity::quiet) {
        std::cout << output.string() << ": " << summary.package_size << " bytes, " << summary.file_count << " files, "
                  << summary.required_space / 1024 << " KiB installed";
        if (options.verbosity == Verbosity::verbose) std::cout << ", " << seconds << " s";
        std::cout << "\n";
    }
    return 0;
}

int run_inspect(const Options& options) {
    const build::Bytes package = build::read_binary_file(options.package);
    const build::Inspection inspection = build::inspect_package(package, build::InspectOptions{options.verify});
    std::cout << (options.json ? build::to_json(inspection.report) : build::to_text(inspection.report));
    if (!inspection.sound) std::cerr << options.package.string() << ": error: the package is not sound\n";
    return inspection.sound ? 0 : kExitUnsound;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"carrow-build: builds Carrowsetup packages from a project file"};
    Options options;
    bool quiet = false, verbose = false;
    app.set_version_flag("--version", std::string("carrow-build ") + CARROW_VERSION);
    app.add_flag("-q,--quiet", quiet, "print nothing but errors");
    app.add_flag("-v,--verbose", verbose, "print more about the build");
    app.require_subcommand(1);
    CLI::App* build_command = app.add_subcommand("build", "build a package from a project file");
    build_command->add_option("project", options.project, "the project file (TOML)")->required();
    build_command->add_option("-o,--output", options.output, "the package to write (default: PROJECT-setup.exe)");
    CLI::Option* stub = build_command->add_option("--stub", options.stub, "the setup program the package starts with");
    build_command->add_option("-j,--jobs", options.threads, "compress on this many threads (default: one a core)")
        ->check(CLI::Range(1u, kMaxThreads));
    CLI::App* inspect_command = app.add_subcommand("inspect", "show what a package holds");
    inspect_command->add_option("package", options.package, "the package")->required();
    inspect_command->add_flag("--json", options.json, "print JSON");
    inspect_command->add_flag("--verify", options.verify, "inflate every stream and check its size");
#if CARROW_PREVIEW
    preview::PreviewOptions preview_options;
    CLI::App* preview_command = preview::add_preview_command(app, preview_options);
#endif
    CLI11_PARSE(app, argc, argv);
    options.stub_given = stub->count() > 0;
    options.verbosity = quiet ? Verbosity::quiet : verbose ? Verbosity::verbose : Verbosity::normal;
    try {
#if CARROW_PREVIEW
        if (preview_command->parsed()) return preview::run_preview(preview_options, choose_stub(options, argv[0]), argv[0]);
#endif
        return build_command->parsed() ? run_build(options, argv[0]) : run_inspect(options);
    } catch (const build::BuildError& error) {
        std::cerr << error.formatted() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "carrow-build: error: " << error.what() << "\n";
    }
    return kExitFailure;
}
