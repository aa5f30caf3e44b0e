// A fresh temporary folder for a test, removed afterwards.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace build {
// The Windows Western code page; characters outside it must be refused by the code under test.
constexpr unsigned kWesternCodePageForTests = 1252;
}

class TestFolder {
public:
    TestFolder() {
        // mkdtemp writes the unique name over the X characters, so it needs a buffer it may
        // change.
        std::string pattern = (std::filesystem::temp_directory_path() / "carrow-build-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TestFolder() {
        // With an error_code remove_all reports a failed removal there, not by a filesystem
        // exception out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the content is written
        // out before the caller gets the path.
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

private:
    std::filesystem::path path_;
};
