/*
 * Walks each file group's sources, turns them into the paths they will have on the target machine
 * and checks those lists before anything is written. check_installed_files takes the groups in
 * project order and shares one map of taken targets and one longest path between them, so clashes
 * across groups are found and length is judged once, after the last group. What can never work
 * throws a BuildError at the group's place; a length that depends on the chosen folder only adds a
 * warning. target_folder_refusal stands apart: it judges a folder's text alone and returns the
 * reason.
 */
#include "project_checks.h"

#include <cctype>
#include <map>

#include "source_walk.h"
#include "windows_names.h"

namespace build {

namespace {

// note_longest compares this with a folded prefix of the same size, so it must itself stay in
// folded form.
const std::string kInstallPath = "%INSTALLPATH%";  // folded
// The shortest folder a user can install into, such as "C:\A".
constexpr size_t kShortestInstallFolder = 4;
// Where 32-bit programs usually go, for the default folder's length.
const std::string kProgramFilesToken = "<ProgramFiles>";
// The real folder is known only on the target machine, so this one lends its 22 characters to the
// estimate and its text to the warning.
const std::string kTypicalProgramFiles = "C:\\Program Files (x86)";

struct InstalledPath {
    std::string shown;  // as the project writes it
    // Index into project.file_groups, for the label and the place of a message.
    size_t group;
    // Folders are kept too, so that a file and a folder with the same target clash.
    bool is_file;
};

struct LongestPath {
    // Empty as long as no path below the install folder has been seen.
    std::string shown;
    // Counts the separator: "%InstallPath%\bin\a.exe" gives 10, for "\bin\a.exe".
    size_t after_install_folder = 0;
    size_t group = 0;
};

// The loop runs one step past the end so that the last part is stored as well. Empty parts are
// kept: "C:\a\" gives "C:", "a" and "".
std::vector<std::string> split_folder(const std::string& folder) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '\\' || folder[i] == '/') {
            parts.push_back(folder.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool starts_absolute(const std::string& folder) {
    const bool variable = folder.size() > 1 && folder[0] == '%' && folder.find('%', 1) != std::string::npos;
    const bool token = folder[0] == '<' && folder.find('>') != std::string::npos;
    // The backslash is required, since "C:app" would be relative to the drive's current folder.
    const bool drive = folder.size() > 2 && std::isalpha(static_cast<unsigned char>(folder[0])) && folder[1] == ':' &&
                       folder[2] == '\\';
    const bool network = folder.rfind("\\\\", 0) == 0;
    return variable || token || drive || network;
}

std::string group_label(size_t group) { return "'files[" + std::to_string(group) + "]'"; }

// The group's paths, as the project writes them, in walk order.
std::vector<InstalledPath> group_paths(const FileGroup& group, size_t index, unsigned code_page) {
    std::vector<InstalledPath> paths;
    std::vector<std::string> folders;
    for (const SourceEntry& entry : walk_sources(group, code_page)) {
        // The walk gives a folder before its contents, so cutting the list to the entry's depth
        // leaves just its parents. After "bin" at depth 0 and "a.dll" at depth 1, an entry at
        // depth 0 drops "bin" again.
        folders.resize(entry.depth);
        // Trailing backslashes go, so that "%InstallPath%" and "%InstallPath%\" lead to equal
        // targets in the duplicate check.
        std::string shown = group.target_folder;
        while (!shown.empty() && shown.back() == '\\') shown.pop_back();
        for (const std::string& folder : folders) shown += "\\" + folder;
        shown += "\\" + entry.name;
        paths.push_back({shown, index, entry.is_file});
        if (!entry.is_file) folders.push_back(entry.name);
    }
    return paths;
}

void refuse_empty_group(const Project& project, size_t index, const std::vector<InstalledPath>& paths) {
    // Folders alone do not count: a group needs at least one file.
    for (const InstalledPath& path : paths) {
        if (path.is_file) return;
    }
    const FileGroup& group = project.file_groups[index];
    throw BuildError(group.place, group_label(index) + " chooses no file from '" + group.source.string() +
                                      "': its globs match nothing there, so it would install nothing");
}

// Windows names ignore case: "readme.txt" and "README.TXT" are one file,
// and the second would overwrite the first. Two groups may share a folder.
void refuse_same_targets(const Project& project, const std::vector<InstalledPath>& paths,
                         std::map<std::string, InstalledPath>& taken) {
    for (const InstalledPath& path : paths) {
        // emplace leaves an earlier entry in place, so `place` then points to the first path that
        // took this target, possibly from another group.
        const auto [place, fresh] = taken.emplace(folded_name(path.shown, project.code_page), path);
        const InstalledPath& earlier = place->second;
        // Two folders may coincide, but a file may share its target with neither a file nor a
        // folder.
        if (fresh || (!path.is_file && !earlier.is_file)) continue;
        const bool other_case = path.shown != earlier.shown;
        throw BuildError(project.file_groups[path.group].place,
                         group_label(path.group) + " installs '" + path.shown + "', which " +
                             group_label(earlier.group) + " installs already" +
                             (other_case ? " as '" + earlier.shown + "' (Windows names ignore case)" : ""));
    }
}

void note_longest(const Project& project, const std::vector<InstalledPath>& paths, LongestPath& longest) {
    for (const InstalledPath& path : paths) {
        // Paths that start elsewhere do not grow with the install folder, so they take no part
        // here.
        if (folded_name(path.shown.substr(0, kInstallPath.size()), project.code_page) != kInstallPath) continue;
        const size_t after = path.shown.size() - kInstallPath.size();
        // Of equally long paths the first one stays, which keeps the message stable.
        if (after > longest.after_install_folder) longest = {path.shown, after, path.group};
    }
}

std::string default_install_folder(const Project& project) {
    std::string folder = project.product.install_folder;
    if (folder.rfind(kProgramFilesToken, 0) == 0) folder.replace(0, kProgramFilesToken.size(), kTypicalProgramFiles);
    return folder;
}

// A path that cannot fit even below the shortest folder is refused; one
// that fits only a short folder is told, with the room it leaves.
void check_path_length(const Project& project, const LongestPath& longest, std::vector<std::string>& warnings) {
    if (longest.shown.empty()) return;
    const SourcePlace& place = project.file_groups[longest.group].place;
    const std::string length = std::to_string(longest.after_install_folder);
    if (kShortestInstallFolder + longest.after_install_folder > kMaxPathLength) {
        throw BuildError(place, group_label(longest.group) + " installs '" + longest.shown + "', " + length +
                                    " characters after the install folder: no install folder leaves room for it "
                                    "within the " + std::to_string(kMaxPathLength) + " characters of a Windows path");
    }
    // Cannot wrap below zero: the check above has left at least kShortestInstallFolder characters.
    const size_t room = kMaxPathLength - longest.after_install_folder;
    const std::string folder = default_install_folder(project);
    if (folder.size() <= room) return;
    warnings.push_back(located(place, "warning", "the longest path, '" + longest.shown + "', takes " + length +
                                                     " characters after the install folder, which leaves " +
                                                     std::to_string(room) + " for the folder; the default folder '" +
                                                     folder + "' has " + std::to_string(folder.size())));
}

}  // namespace

std::string target_folder_refusal(const std::string& folder) {
    if (folder.empty() || !starts_absolute(folder)) {
        return "must start with a variable, a folder token or a drive, such as \"%InstallPath%\\\\bin\": "
               "a relative folder would depend on where the setup program runs";
    }
    const std::vector<std::string> parts = split_folder(folder);
    // Part 0 is the variable, token or drive that starts_absolute has accepted. For a network path
    // it is empty, and so is part 1, which the loop skips.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty()) continue;  // "%InstallPath%\\" ends in a separator
        // "." names the folder itself; ".." climbs out of the one the target starts from.
        if (part == ".") continue;
        // Refused wherever it stands, even in "a\..", which would end inside the folder again.
        if (part == "..") return "must not climb out of its folder with '..'";
        if (part.find_first_of("%<") != std::string::npos) continue;  // named at install time
        const std::string refusal = name_refusal(part);
        if (!refusal.empty()) return "holds the folder name '" + part + "', which Windows cannot create: it " + refusal;
    }
    return "";
}

std::vector<std::string> check_installed_files(const Project& project) {
    std::vector<std::string> warnings;
    std::map<std::string, InstalledPath> taken;
    LongestPath longest;
    for (size_t g = 0; g < project.file_groups.size(); ++g) {
        const std::vector<InstalledPath> paths = group_paths(project.file_groups[g], g, project.code_page);
        refuse_empty_group(project, g, paths);
        refuse_same_targets(project, paths, taken);
        note_longest(project, paths, longest);
    }
    // Runs after the loop, so a project gets at most one length warning, for its longest path.
    check_path_length(project, longest, warnings);
    return warnings;
}

}  // namespace build
