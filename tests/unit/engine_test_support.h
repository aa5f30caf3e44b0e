// Helpers of the engine's tests: the recorded install log lines, paths of
// the build tree as Wine sees them, whole files.
#pragma once
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/installer_state.h"

// The lines as the tests compare them: without the line feed that ends each
// in the log file.
inline std::vector<std::string> recorded_log_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < strlist_count(g_state.log_lines); ++i) {
        std::string line = strlist_get(g_state.log_lines, i) ? strlist_get(g_state.log_lines, i) : "";
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A host path of the build tree as Wine's Z: drive shows it.
inline std::string wine_path(std::string host_path) {
    for (char& c : host_path) {
        if (c == '/') c = '\\';
    }
    return "Z:" + host_path;
}

// The whole file; empty when it is missing.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Removes the folder with everything in it, read-only files too.
inline void remove_folder_tree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_folder_tree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}
