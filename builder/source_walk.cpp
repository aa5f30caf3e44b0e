/*
 * Lists what a file group packs, as folder and file entries with names already in the project's
 * code page. walk_sources starts walk_folder at depth 0, which calls itself for the folders it
 * enters and collects the entries in one shared Walk. The globs see UTF-8 paths relative to the
 * source folder, with '/' between the names. A wanted entry that cannot be packed ends the walk
 * with a BuildError at the group's place.
 */
#include "source_walk.h"

#include <algorithm>

#include "code_page.h"
#include "file_kind.h"
#include "format/archive_format.h"
#include "windows_names.h"

namespace build {

namespace {

namespace fs = std::filesystem;

// File names as UTF-8 on every host (on Windows, string() would give the
// ANSI code page).
std::string utf8_name(const fs::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

// The whole text must match, byte by byte and with regard to case; '?' takes one byte, so a UTF-8
// letter of two bytes needs two.
bool match_from(const char* pattern, const char* text) {
    for (; *pattern; ++pattern) {
        if (pattern[0] == '*' && pattern[1] == '*') {
            pattern += 2;
            if (*pattern == '/') ++pattern;
            for (const char* rest = text;; ++rest) {
                if (match_from(pattern, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (*pattern == '*') {
            for (const char* rest = text;; ++rest) {
                if (match_from(pattern + 1, rest)) return true;
                if (!*rest || *rest == '/') return false;
            }
        }
        if (!*text || (*pattern != '?' && *pattern != *text) || (*pattern == '?' && *text == '/')) return false;
        ++text;
    }
    return !*text;
}

struct Walk {
    const FileGroup& group;
    unsigned code_page;
    std::vector<SourceEntry> entries;
};

// An empty include list selects nothing, an empty exclude list bars nothing, and an exclude beats
// an include.
bool selected(const FileGroup& group, const std::string& relative) {
    auto matches = [&](const std::string& pattern) { return glob_matches(pattern, relative); };
    return std::any_of(group.include.begin(), group.include.end(), matches) &&
           std::none_of(group.exclude.begin(), group.exclude.end(), matches);
}

// Folders are judged by the excludes alone: an include such as '*.txt' does not match the folder
// 'docs', yet may match files in it.
bool excluded(const FileGroup& group, const std::string& relative) {
    return std::any_of(group.exclude.begin(), group.exclude.end(),
                       [&](const std::string& pattern) { return glob_matches(pattern, relative); });
}

std::string entry_name(const Walk& walk, const fs::path& path) {
    const std::string utf8 = utf8_name(path);
    auto fail = [&](const std::string& why) -> std::string {
        throw BuildError(walk.group.place, "the file name '" + path.string() + "' " + why);
    };
    const std::string refusal = name_refusal(utf8);
    if (!refusal.empty()) fail(refusal);
    std::string bad;
    std::optional<std::string> name = to_code_page(utf8, walk.code_page, bad);
    if (!name) fail("holds " + bad + ", which code page " + std::to_string(walk.code_page) + " cannot hold");
    return *name;
}

// A link could lead the walk out of the project and pack what lies there, or
// round in a circle; what is neither a file nor a folder has no content a
// package could hold. Either is refused where the walk would have taken it.
[[noreturn]] void refuse_source(const Walk& walk, const fs::path& path, const std::string& what) {
    throw BuildError(walk.group.place, "the file '" + path.string() + "' is " + what);
}

void check_odd_entry(const Walk& walk, const fs::directory_entry& child, const std::string& relative) {
    // is_directory follows a link, so a link to a folder is judged as a folder and one to a file
    // as a file. What the globs leave out is passed over without an error.
    const bool wanted = child.is_directory() ? !excluded(walk.group, relative) : selected(walk.group, relative);
    if (!wanted) return;
    if (child.is_symlink()) {
        refuse_source(walk, child.path(), "a symbolic link: a package takes only what lies in the source folder; "
                                          "copy what it points to there, or exclude it");
    }
    refuse_source(walk, child.path(), irregular_kind(child.status().type()) + ": " + kOnlyRegularFiles +
                                          "; exclude it");
}

// Appends the folder's selected entries; true when it appended any.
bool walk_folder(Walk& walk, const fs::path& folder, const std::string& relative, uint32_t depth) {
    if (depth > format::kMaxEntryDepth) {
        throw BuildError(walk.group.place, "the folder '" + folder.string() + "' nests deeper than a package can hold");
    }
    std::vector<fs::directory_entry> children;
    for (const fs::directory_entry& child : fs::directory_iterator(folder)) children.push_back(child);
    std::sort(children.begin(), children.end(),
              [](const auto& a, const auto& b) { return utf8_name(a.path()) < utf8_name(b.path()); });
    bool any = false;
    for (const fs::directory_entry& child : children) {
        const std::string path = relative + utf8_name(child.path());
        // The link test is needed because the other two follow links and would let a linked file
        // or folder pass as an ordinary one.
        if (child.is_symlink() || (!child.is_directory() && !child.is_regular_file())) {
            check_odd_entry(walk, child, path);
        } else if (child.is_directory()) {
            if (excluded(walk.group, path)) continue;
            const size_t mark = walk.entries.size();
            walk.entries.push_back({entry_name(walk, child.path()), depth, false, child.path()});
            if (walk_folder(walk, child.path(), path + "/", depth + 1)) {
                any = true;
            } else {
                walk.entries.resize(mark);
            }
        } else if (selected(walk.group, path)) {
            walk.entries.push_back({entry_name(walk, child.path()), depth, true, child.path()});
            any = true;
        }
    }
    return any;
}

}  // namespace

bool glob_matches(const std::string& pattern, const std::string& relative_path) {
    // Without a '/' the pattern meets only the last name: for 'docs/a.txt', '*.txt' is tried on
    // 'a.txt'. With one it must match the path from the source folder down.
    if (pattern.find('/') == std::string::npos) {
        const size_t slash = relative_path.rfind('/');
        return match_from(pattern.c_str(), relative_path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
    }
    return match_from(pattern.c_str(), relative_path.c_str());
}

std::vector<SourceEntry> walk_sources(const FileGroup& group, unsigned code_page) {
    Walk walk{group, code_page, {}};
    // File system errors become refusals at the group's place, while BuildErrors pass through
    // unchanged. An empty result is returned, not refused.
    try {
        walk_folder(walk, group.source, "", 0);
    } catch (const fs::filesystem_error& error) {
        throw BuildError(group.place, std::string("cannot read the source folder: ") + error.what());
    }
    return walk.entries;
}

}  // namespace build
