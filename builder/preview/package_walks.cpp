/*
 * Runs the package once for each resolution and language and gathers what the driver reports into
 * one result. Each round goes through the wizard first and then looks up the uninstaller in the
 * registry, so the removal depends on what the wizard's walk left in the shared Wine prefix. Both
 * walks go through run_driver, which records a walk that ended badly, and take_walk_output, which
 * turns the printed lines into pictures and findings. The driver's output files carry the
 * resolution and language number in their names, so rounds do not overwrite each other's.
 */
#include "package_walks.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace preview {

namespace fs = std::filesystem;

namespace {

// Upper bounds for a walk that hangs, far beyond what a walk takes.
constexpr const char* kWizardSeconds = "300";
constexpr const char* kRemovalSeconds = "120";
constexpr const char* kUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kLeftoverName = "notes of the user.txt";
// Pages that are only passed through: too brief to be sure of a picture.
const std::vector<std::string> kPassingPages{"installing"};

// Holds references only, among them one to the local result of walk_package, so it must not
// outlive that call.
struct WalkRun {
    WineSession& wine;
    const WalkSetup& setup;
    const PackageFacts& facts;
    PreviewResult& result;
};

// A page left in this list without a picture becomes a finding, which is why the passing pages are
// taken out.
std::vector<std::string> pages_to_expect(const PackageFacts& facts) {
    std::vector<std::string> pages;
    for (const std::string& page : facts.enabled_pages)
        if (std::find(kPassingPages.begin(), kPassingPages.end(), page) == kPassingPages.end()) pages.push_back(page);
    return pages;
}

// Runs the driver; a walk that stopped short is a finding of its own.
std::string run_driver(WalkRun& run, const std::vector<std::string>& steps, const std::string& name,
                       const std::string& page, const std::string& language, int dpi) {
    const fs::path output = run.setup.work / (name + ".out"), errors = run.setup.work / (name + ".err");
    std::vector<std::string> arguments{run.setup.driver.string()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    // Any status but 0 becomes one finding, with the driver's error output as its text; trailing
    // line feeds are cut so that it prints on one line. The output is read even then, so pictures
    // reported before the stop are kept.
    if (run.wine.run(arguments, output, errors) != 0) {
        std::string reason = read_text_file(errors);
        while (!reason.empty() && reason.back() == '\n') reason.pop_back();
        run.result.findings.push_back({page, "walk stopped", "", reason, language, dpi});
    }
    return read_text_file(output);
}

// The uninstaller the installation registered, from the registry's 32-bit view.
std::string registered_uninstaller(WalkRun& run) {
    const fs::path output = run.setup.work / "uninstall-key.out";
    // The status is not looked at: a listing without a matching line ends in an empty string,
    // which the caller takes as no uninstaller.
    run.wine.run({"reg", "query", kUninstallKey, "/s", "/reg:32"}, output, {});
    std::istringstream lines(read_text_file(output));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t type = line.find("REG_SZ");
        if (line.find("UninstallString") == std::string::npos || type == std::string::npos) continue;
        // Skips the type's name and the spaces after it, so the value may itself contain spaces.
        std::string value = line.substr(line.find_first_not_of(' ', type + std::string("REG_SZ").size()));
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        // A quoted value is cut to what stands between the quotes, which drops arguments:
        // "C:\App\remove.exe" /x gives C:\App\remove.exe. An unquoted value is returned whole.
        if (value.size() > 1 && value.front() == '"') value = value.substr(1, value.find('"', 1) - 1);
        return value;
    }
    return {};
}

std::string walk_wizard(WalkRun& run, int dpi, int language_item) {
    // The item counts from 0 and the names from 1: 96 dpi and item 0 give "96dpi-1-", and so the
    // output file "96dpi-1-wizard.out".
    const std::string stem = std::to_string(dpi) + "dpi-" + std::to_string(language_item + 1) + "-";
    const std::string language = run.facts.language_page ? "language " + std::to_string(language_item + 1)
                                                         : "default language";
    // Taken before the walk, because earlier rounds have pictures of the same pages, which would
    // hide a page missing from this one.
    const std::size_t first_picture = run.result.pictures.size();
    const std::string output = run_driver(
        run,
        {"launch", windows_path(run.setup.package), "", "walk-wizard", windows_path(run.setup.pictures), stem,
         run.facts.title_font, run.facts.text_font, std::to_string(language_item), kWizardSeconds},
        stem + "wizard", "wizard", language, dpi);
    // The driver may report the language's real name. Using it from here on lets the missing pages
    // and the removal carry the same language as the pictures.
    const std::string shown = take_walk_output(output, dpi, language, run.result);
    note_missing_pages(pages_to_expect(run.facts), first_picture, run.result, shown, dpi);
    return shown;
}

void walk_removal(WalkRun& run, int dpi, int language_item, const std::string& language) {
    const std::string uninstaller = registered_uninstaller(run);
    if (uninstaller.empty()) return;  // the package leaves no uninstaller
    // The registry holds a Windows path, but the user's file is written from outside Wine, so the
    // path is mapped into the prefix first.
    const fs::path folder = run.wine.unix_path(uninstaller).parent_path();
    std::ofstream(folder / kLeftoverName) << "kept by the user\n";
    // Differs from the wizard's stem, since both walks are given the same pictures folder.
    const std::string stem = std::to_string(dpi) + "dpi-" + std::to_string(language_item + 1) + "-removal-";
    const std::string output = run_driver(
        run,
        {"launch", uninstaller, "", "walk-removal", windows_path(run.setup.pictures), stem, run.facts.title_font,
         run.facts.text_font, kRemovalSeconds},
        stem + "walk", "removal", language, dpi);
    take_walk_output(output, dpi, language, run.result);
    // The next installation finds no folder of its own left over: a folder
    // that was there before is never offered among the leftovers.
    std::error_code ignored;
    // Errors are ignored: a folder the removal has already deleted is no failure.
    fs::remove_all(folder, ignored);
}

}  // namespace

PreviewResult walk_package(WineSession& wine, const WalkSetup& setup, const PackageFacts& facts,
                           const ProgressNote& note) {
    PreviewResult result;
    WalkRun run{wine, setup, facts, result};
    // Without a language page there is no choice to make, so one round is enough however many
    // languages the package has.
    const int languages = facts.language_page ? facts.languages : 1;
    for (int dpi : setup.dpis) {
        // Set outside the inner loop because it restarts the Wine server, which is needed only
        // once for each resolution.
        wine.set_dpi(dpi);
        for (int item = 0; item < languages; ++item) {
            const std::string where =
                std::to_string(dpi) + " dpi, language " + std::to_string(item + 1) + " of " + std::to_string(languages);
            note(where + ": the wizard");
            const std::string language = walk_wizard(run, dpi, item);
            note(where + ": the removal");
            walk_removal(run, dpi, item, language);
        }
    }
    return result;
}

}  // namespace preview
