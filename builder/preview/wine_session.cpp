#include "wine_session.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace preview {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNeededTools[] = {"wine", "wineboot", "wineserver", "Xvfb"};
constexpr const char* kDebianPackages = "wine wine64 wine32:i386 fonts-wine xvfb";
// Descriptor on which the display server writes its number once it listens.
constexpr int kDisplayReportFd = 3;
constexpr const char* kScreenSize = "1600x1200x24";
constexpr const char* kWineFonts = "/usr/share/wine/fonts";
// Wine's own faces for the names the dialogs ask for; without them every
// face falls back to a monospace one and the pictures are not what a user sees.
constexpr const char* kFontFiles[] = {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf",
                                      "sserife.fon", "small_fonts.ttf", "marlett.ttf"};
// The server outlives its last program this long: long enough to serve the
// whole preview, short enough not to stay behind a preview that was killed.
constexpr const char* kServerLingerSeconds = "30";
constexpr const char* kDesktopKey = "HKCU\\Control Panel\\Desktop";
constexpr const char* kFontsKey = "HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts";

std::string read_display_number(int report) {
    std::string number;
    char c = 0;
    while (read(report, &c, 1) == 1 && c != '\n') number += c;
    close(report);
    return number;
}

}  // namespace

std::optional<std::string> missing_tools_message() {
    std::string missing;
    for (const char* tool : kNeededTools)
        if (!program_in_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    if (missing.empty()) return std::nullopt;
    return "carrow-build preview runs the package under Wine on a virtual display, but " + missing +
           " cannot be found in PATH; on Debian install the packages " + kDebianPackages +
           " (dpkg --add-architecture i386 first, for wine32). Every other command works without them.";
}

WineSession::WineSession(const fs::path& work) : prefix_(work / "prefix") {
    start_display();
    create_prefix();
}

WineSession::~WineSession() {
    run_quietly({"wineserver", "-k"});
    std::error_code ignored;
    fs::remove_all(prefix_, ignored);
}

void WineSession::start_display() {
    const int report = display_.start_with_report_pipe(
        {"Xvfb", "-displayfd", std::to_string(kDisplayReportFd), "-screen", "0", kScreenSize, "-nolisten", "tcp"},
        kDisplayReportFd);
    const std::string number = report < 0 ? "" : read_display_number(report);
    if (number.empty()) throw std::runtime_error("the virtual display (Xvfb) did not start");
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

void WineSession::create_prefix() {
    setenv("WINEPREFIX", prefix_.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    if (run_program({"wineboot", "-i"}) != 0) throw std::runtime_error("Wine could not create its prefix");
    // Without a window manager Wine waits for one whenever a window closes;
    // unmanaged windows do not.
    run_quietly({"wine", "reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f"});
    const fs::path fonts = prefix_ / "drive_c" / "windows" / "Fonts";
    for (const char* font : kFontFiles) {
        std::error_code ignored;
        fs::copy_file(fs::path(kWineFonts) / font, fonts / font, fs::copy_options::overwrite_existing, ignored);
    }
    // One server for the whole preview: a cold start costs seconds a program.
    restart_server();
}

void WineSession::restart_server() {
    run_quietly({"wineserver", "-k"});
    run_quietly({"wineserver", "-p" + std::string(kServerLingerSeconds)});
}

void WineSession::set_dpi(int dpi) {
    const std::string value = std::to_string(dpi);
    for (const char* key : {kDesktopKey, kFontsKey})
        run_quietly({"wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", value, "/f"});
    // A fresh server, so that nothing started at the resolution before
    // lingers into the walks at this one.
    restart_server();
}

int WineSession::run(const std::vector<std::string>& arguments, const fs::path& output, const fs::path& errors) {
    std::vector<std::string> command{"wine"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_program(command, output, errors);
}

fs::path WineSession::unix_path(const std::string& windows_path) const {
    std::string path = windows_path;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.size() < 2 || path[1] != ':') return {};
    return prefix_ / "dosdevices" / (std::string(1, char(std::tolower(static_cast<unsigned char>(path[0])))) + ":") /
           path.substr(path.size() > 2 && path[2] == '/' ? 3 : 2);
}

void WineSession::run_quietly(const std::vector<std::string>& arguments) { run_program(arguments); }

std::string windows_path(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

}  // namespace preview
