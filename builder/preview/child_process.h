// Programs the preview starts: always from an argument vector, never through
// a shell, so no path or text it passes can turn into a command.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace preview {

// Runs the program (looked up in PATH) to its end with standard input from
// /dev/null and its output into the given files (none: discarded). Output
// goes to files, not pipes: processes the program starts along the way (a
// Wine server) would hold a pipe open long after it ended.
// Returns the exit status, 127 when it could not be started.
int run_program(const std::vector<std::string>& arguments, const std::filesystem::path& output = {},
                const std::filesystem::path& errors = {});

// Whether a program of that name is in PATH.
bool program_in_path(const std::string& name);

// A program left running beside the preview (the virtual display), ended
// when this object goes away.
class BackgroundProgram {
public:
    BackgroundProgram() = default;
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    ~BackgroundProgram();

    // Starts it with a pipe as descriptor `report_fd`; returns the pipe's
    // reading end, or -1 when it could not start.
    int start_with_report_pipe(const std::vector<std::string>& arguments, int report_fd);

private:
    int pid_ = -1;
};

std::string read_text_file(const std::filesystem::path& path);

}  // namespace preview
