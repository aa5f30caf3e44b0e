// carrow-build: turns a project file into a setup package, and takes
// packages apart again.
//   carrow-build build PROJECT [-o PACKAGE] [--stub STUB] [-j THREADS] [-D NAME=VALUE]...
//   carrow-build inspect PACKAGE [--json] [--verify]
//   carrow-build preview PACKAGE-OR-PROJECT -o DIR [--dpi 96,144,192] [--strict]
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <CLI/CLI.hpp>

#include "diagnostic.h"
#include "file_time.h"
#include "inspect.h"
#include "inspect_summary.h"
#include "package_file.h"
#include "project_reader.h"
#include "toml_reader.h"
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
// A double, so that dividing byte counts by it keeps the fraction the progress line prints.
constexpr double kMebibyte = 1024.0 * 1024.0;
constexpr unsigned kMaxThreads = 1024;
#ifdef _WIN32
constexpr size_t kLongPathLength = 32768;  // the longest path Windows knows
#endif

enum class Verbosity { quiet, normal, verbose };

// Filled by CLI11 through references while the command line is parsed, so it must outlive the
// parse. stub_given is set afterwards, because stub starts with a default and its value cannot
// tell whether the user named one.
struct Options {
    Verbosity verbosity = Verbosity::normal;
    fs::path project, output, stub = CARROW_DEFAULT_STUB, package;
    bool json = false, verify = false, records = false, stub_given = false;
    unsigned threads = 0;  // 0: one a core
    std::vector<std::string> defines;  // NAME=VALUE
};

const char* const kSourceDateEpoch = "SOURCE_DATE_EPOCH";

// Splits each word at its first equals sign, so "A=B=C" defines A as "B=C" and "A=" defines A as
// empty. A word with no name or no equals sign stops the build. Order and duplicates are passed on
// as given.
build::Defines parse_defines(const std::vector<std::string>& words) {
    build::Defines defines;
    for (const std::string& word : words) {
        const size_t equals = word.find('=');
        if (equals == 0 || equals == std::string::npos) {
            throw build::BuildError(build::SourcePlace{}, "-D takes NAME=VALUE, not '" + word + "'");
        }
        defines.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
    return defines;
}

// SOURCE_DATE_EPOCH, as reproducible builds set it: whole seconds since 1970.
std::optional<uint64_t> newest_file_time() {
    const char* epoch = std::getenv(kSourceDateEpoch);
    // Unset is not an error: the project then gets no newest file time.
    if (!epoch) return std::nullopt;
    uint64_t seconds = 0;
    const char* end = epoch + std::strlen(epoch);
    const auto [stop, error] = std::from_chars(epoch, end, seconds);
    // The whole text must be digits that fit 64 bits: an empty value, "12a", "-5" and a number too
    // large are all refused.
    if (error != std::errc() || stop != end || stop == epoch) {
        throw build::BuildError(build::SourcePlace{}, std::string(kSourceDateEpoch) +
                                                          " must be whole seconds since 1970, not '" + epoch + "'");
    }
    return build::file_time_of_unix_seconds(seconds);
}

// An empty function means no progress at all, and run_build tests for that before it clears the
// line. Output that goes to a file or a pipe gets none, since the line is redrawn in place.
build::ProgressReport progress_line(const Options& options) {
    if (options.verbosity == Verbosity::quiet || !isatty(STDERR_FILENO)) return nullptr;
    return [](uint64_t done, uint64_t total) {
        // Besides hiding short runs, this return keeps a total of 0 away from the division below.
        if (total < kProgressThreshold) return;
        // The carriage return without a line feed makes each report overwrite the last, and the
        // flush shows it at once.
        std::fprintf(stderr, "\rcompressing %3u%% (%.1f of %.1f MiB)", unsigned(done * 100 / total), done / kMebibyte,
                     total / kMebibyte);
        std::fflush(stderr);
    };
}

// The folder of this program, wherever it was started from: argv[0] may
// be a bare name found on the PATH.
fs::path program_folder(const char* program) {
#ifdef _WIN32
    std::wstring path(kLongPathLength, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A length of 0 means failure and one equal to the buffer means the path was cut short; both
    // fall through to argv[0].
    if (length > 0 && length < path.size()) return fs::path(path.substr(0, length)).parent_path();
#else
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path();
#endif
    // The last resort. For a bare name this gives an empty path, so what is joined to it is looked
    // for in the current folder.
    return fs::path(program).parent_path();
}

// The stub named on the command line, else the one beside this program
// (where an installed builder keeps it), else the build's own.
fs::path choose_stub(const Options& options, const char* program) {
    // A stub named by the user is returned without a look at whether it exists or whether another
    // lies beside the program.
    if (!options.stub_given) {
        const fs::path beside = program_folder(program) / "carrowsetup.exe";
        if (fs::exists(beside)) return beside;
    }
    return options.stub;
}

// Reads the project, builds the package and reports the outcome. Errors leave as exceptions for
// main to print, so a return from here always means success.
int run_build(const Options& options, const char* program) {
    const auto start = std::chrono::steady_clock::now();
    build::Project project = build::read_project(options.project, parse_defines(options.defines));
    // Set after the project is read and before the build, which receives it as part of the
    // project.
    project.newest_file_time = newest_file_time();
    fs::path output = options.output;
    // Only the stem is kept, so "work/demo.toml" gives "demo-setup.exe" in the current folder, not
    // beside the project.
    if (output.empty()) output = options.project.stem().string() + "-setup.exe";
    const build::ProgressReport progress = progress_line(options);
    const build::BuildSummary summary =
        build::build_package(project, choose_stub(options, program), output, progress, options.threads);
    // Wipes the progress line so that warnings and the summary start on a clean row.
    if (progress) std::fprintf(stderr, "\r\033[K");
    if (options.verbosity != Verbosity::quiet) {
        for (const std::string& warning : summary.warnings) std::cerr << warning << "\n";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (options.verbosity != Verbosity::quiet) {
        // The summary goes to standard output and the warnings to standard error, so the two can
        // be redirected apart. KiB are rounded down: 1535 bytes count as 1.
        std::cout << output.string() << ": " << summary.package_size << " bytes, " << summary.file_count << " files, "
                  << summary.required_space / 1024 << " KiB installed";
        if (options.verbosity == Verbosity::verbose) std::cout << ", " << seconds << " s";
        std::cout << "\n";
    }
    return 0;
}

// The report is printed even for an unsound package, so that the fault can be seen. The error line
// goes to standard error and leaves JSON on standard output intact. When both --json and --records
// are given, JSON wins.
int run_inspect(const Options& options) {
    const build::Bytes package = build::read_binary_file(options.package);
    const build::Inspection inspection = build::inspect_package(package, build::InspectOptions{options.verify});
    // Machines get the whole report; people the summary unless they ask.
    std::cout << (options.json      ? build::to_json(inspection.report)
                  : options.records ? build::to_text(inspection.report)
                                    : build::to_text(build::summarize_report(inspection.report)));
    if (!inspection.sound) std::cerr << options.package.string() << ": error: the package is not sound\n";
    return inspection.sound ? 0 : kExitUnsound;
}

// The first word that is no option names the command; CLI11 would call a
// misspelt one an unexpected argument.
int refuse_unknown_command(const CLI::App& app, int argc, char** argv) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Options are passed over, so in "-q biuld" the word examined is "biuld".
        if (word.empty() || word[0] == '-') continue;
        // Only the first such word is judged; what follows belongs to the command. With no word at
        // all, the parser is left to report the missing command.
        if (std::find(names.begin(), names.end(), word) != names.end()) return 0;
        const std::string hint = build::nearest_key(word, names);
        std::cerr << "carrow-build: error: unknown command '" << word << "'"
                  << (hint.empty() ? "" : "; did you mean '" + hint + "'?") << "\n";
        return kExitFailure;
    }
    return 0;
}

// Ties a parsed subcommand to the function that carries it out. The app pointer is the parser's,
// not owned here.
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

CLI::App* add_build_command(CLI::App& app, Options& options) {
    CLI::App* command = app.add_subcommand("build", "build a package from a project file");
    command->add_option("project", options.project, "the project file (TOML)")->required();
    command->add_option("-o,--output", options.output, "the package to write (default: PROJECT-setup.exe)");
    command->add_option("--stub", options.stub, "the setup program the package starts with");
    // One value for each -D: in "-D A=1 demo.toml" the second word stays free to be the project.
    command->add_option("-D,--define", options.defines, "NAME=VALUE: fills ${NAME} in the project, or sets a variable")
        ->allow_extra_args(false);
    // The range keeps out an explicit 0, so 0 threads can only mean that the option was not given.
    command->add_option("-j,--jobs", options.threads, "compress on this many threads (default: one a core)")
        ->check(CLI::Range(1u, kMaxThreads));
    return command;
}

CLI::App* add_inspect_command(CLI::App& app, Options& options) {
    CLI::App* command = app.add_subcommand("inspect", "show what a package holds");
    command->add_option("package", options.package, "the package")->required();
    command->add_flag("--records", options.records, "print every record and entry, not a summary");
    command->add_flag("--json", options.json, "print the whole report as JSON");
    command->add_flag("--verify", options.verify, "inflate every stream and check its size");
    return command;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"carrow-build: builds Carrowsetup packages from a project file"};
    Options options;
    bool quiet = false, verbose = false;
    app.set_version_flag("--version", std::string("carrow-build ") + CARROW_VERSION);
    app.add_flag("-q,--quiet", quiet, "print nothing but errors");
    app.add_flag("-v,--verbose", verbose, "print more about the build");
    // Makes a run without a command a usage error instead of a silent success.
    app.require_subcommand(1);
#if CARROW_PREVIEW
    preview::PreviewOptions preview_options;
#endif
    // The build command must stay first, because the --stub lookup after parsing uses index 0. The
    // functions capture by reference and run only after parsing, when the options are filled.
    const Command commands[] = {
        {add_build_command(app, options), [&] { return run_build(options, argv[0]); }},
        {add_inspect_command(app, options), [&] { return run_inspect(options); }},
#if CARROW_PREVIEW
        {preview::add_preview_command(app, preview_options),
         [&] { return preview::run_preview(preview_options, choose_stub(options, argv[0]), argv[0]); }},
#endif
    };
    // Must come before the parse, which would otherwise report the misspelt word in its own way.
    if (refuse_unknown_command(app, argc, argv)) return kExitFailure;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and the version end well; every usage error ends as any error.
        return app.exit(error) == 0 ? 0 : kExitFailure;
    }
    options.stub_given = commands[0].app->get_option("--stub")->count() > 0;
    // When both flags are given, quiet wins.
    options.verbosity = quiet ? Verbosity::quiet : verbose ? Verbosity::verbose : Verbosity::normal;
    try {
        // At most one command is run, and its result becomes the exit code.
        for (const Command& command : commands) {
            if (command.app->parsed()) return command.run();
        }
    } catch (const build::BuildError& error) {
        // The error's own formatting is used for build errors, while others get the program's name
        // in front. Both handlers fall through to the failure code below.
        std::cerr << error.formatted() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "carrow-build: error: " << error.what() << "\n";
    }
    return kExitFailure;
}
