// A private Wine for the preview: its own virtual display and a throw-away
// prefix in the preview's work folder, never the user's own.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace preview {

// What to tell the user when Wine or the virtual display is not installed.
std::optional<std::string> missing_tools_message();

class WineSession {
public:
    // Starts the display and creates the prefix under `work`; throws
    // std::runtime_error when either fails.
    explicit WineSession(const std::filesystem::path& work);
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;
    // Stops the prefix's Wine server and removes the prefix.
    ~WineSession();

    // The resolution Windows programs started from now on see.
    void set_dpi(int dpi);

    // Runs a Windows program under Wine; its output lands in the files.
    int run(const std::vector<std::string>& arguments, const std::filesystem::path& output,
            const std::filesystem::path& errors);

    // "C:\..." inside the prefix as a path of this system.
    std::filesystem::path unix_path(const std::string& windows_path) const;

private:
    void start_display();
    void create_prefix();
    void restart_server();
    void run_quietly(const std::vector<std::string>& arguments);

    std::filesystem::path prefix_;
    BackgroundProgram display_;
};

// A path of this system as Wine's Z: drive shows it.
std::string windows_path(const std::filesystem::path& path);

}  // namespace preview
