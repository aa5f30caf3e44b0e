/*
 * Runs other programs directly, without a shell, with standard input taken from /dev/null.
 * run_program() waits for the exit code, while BackgroundProgram keeps the process id, hands back
 * a pipe to read from and stops the process in its destructor.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace preview {

namespace {

// Also returned when waiting fails or a signal ended the program, so a program that itself exits
// with 127 looks the same.
constexpr int kNotStarted = 127;
constexpr mode_t kOutputMode = 0644;

// The pointers borrow the strings' memory, so `arguments` must outlive the spawn call. The null
// pointer marks the end of the list.
std::vector<char*> argument_pointers(const std::vector<std::string>& arguments) {
    std::vector<char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

void redirect(posix_spawn_file_actions_t& actions, int fd, const std::filesystem::path& file) {
    const std::string path = file.empty() ? "/dev/null" : file.string();
    posix_spawn_file_actions_addopen(&actions, fd, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kOutputMode);
}

int wait_for(pid_t pid) {
    int status = 0;
    // A signal arriving during the wait interrupts it with EINTR, which is no failure, so the wait
    // starts again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return kNotStarted;
    return WIFEXITED(status) ? WEXITSTATUS(status) : kNotStarted;
}

}  // namespace

int run_program(const std::vector<std::string>& arguments, const std::filesystem::path& output,
                const std::filesystem::path& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    redirect(actions, STDOUT_FILENO, output);
    redirect(actions, STDERR_FILENO, errors);
    std::vector<char*> pointers = argument_pointers(arguments);
    pid_t pid = 0;
    // The first argument is the program, looked up in PATH if it has no slash, so `arguments` must
    // not be empty. Errors come back as the return value.
    const int failure = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failure != 0 ? kNotStarted : wait_for(pid);
}

bool program_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
    return false;
}

BackgroundProgram::~BackgroundProgram() {
    // A process id of 0 or below would make kill() address a whole group of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Collects the exit status, so no zombie process remains; this blocks until the program has
    // ended.
    wait_for(pid_);
}

// Returns the pipe's reading end, which the caller must close, or -1 if the pipe or the program
// could not be created.
int BackgroundProgram::start_with_report_pipe(const std::vector<std::string>& arguments, int report_fd) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    redirect(actions, STDOUT_FILENO, {});
    redirect(actions, STDERR_FILENO, {});
    // The reading end goes first: it may have the very number the writing end is given.
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    // With ends 3 and 4 and report_fd 3, the child closes 3 and then copies 4 onto it; the other
    // order would close the report pipe itself.
    posix_spawn_file_actions_adddup2(&actions, ends[1], report_fd);
    std::vector<char*> pointers = argument_pointers(arguments);
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a writing end, its reader would never see the end of the data.
    close(ends[1]);
    if (failure != 0) {
        close(ends[0]);
        return -1;
    }
    pid_ = pid;
    return ends[0];
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace preview
