#include "engine/shortcuts.h"

#include <shlobj.h>

namespace {

// The link path in UTF-16, its terminator included.
constexpr int kWideLinkPathSize = 1024;
constexpr DWORD kHotKeyMask = 0xffff;

// The three identifiers of the shell link object, here rather than from the
// system's uuid library, which would bring every identifier it knows along.
constexpr GUID kShellLinkClass = {0x00021401, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kShellLinkInterface = {0x000214ee, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID kPersistFileInterface = {0x0000010b, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};

void set_link_fields(IShellLinkA* shell_link, const ShortcutLink& link) {
    shell_link->SetPath(link.target);
    shell_link->SetWorkingDirectory(link.working_folder ? link.working_folder : "");
    if (link.show_command) shell_link->SetShowCmd(link.show_command);
    if (link.hot_key & kHotKeyMask) shell_link->SetHotkey(WORD(link.hot_key & kHotKeyMask));
    if (link.icon_file && *link.icon_file) {
        shell_link->SetIconLocation(link.icon_file, link.icon_index);
    }
    if (link.arguments && *link.arguments) shell_link->SetArguments(link.arguments);
}

// Wine's shell starts a menu builder process for every link it saves and
// does not wait for it; hundreds of links in a row pile those up until no
// further process, and then no save, can start. They end within seconds,
// so a failed save is tried again after growing pauses before it counts.
constexpr int kSaveTries = 5;
constexpr DWORD kFirstRetryPause = 250;  // then doubled: about 4 s in all

bool save_with_retries(IPersistFile* file, const WCHAR* wide_path) {
    DWORD pause = kFirstRetryPause;
    for (int tries = 1;; ++tries, pause *= 2) {
        if (SUCCEEDED(file->Save(wide_path, TRUE))) return true;
        if (tries == kSaveTries) return false;
        Sleep(pause);
    }
}

// A path that does not fit is not saved under a cut name.
bool save_link(IShellLinkA* shell_link, const char* link_path) {
    WCHAR wide_path[kWideLinkPathSize];
    if (!MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide_path, kWideLinkPathSize)) return false;
    IPersistFile* file = nullptr;
    if (FAILED(shell_link->QueryInterface(kPersistFileInterface, reinterpret_cast<void**>(&file)))) {
        return false;
    }
    bool saved = save_with_retries(file, wide_path);
    file->Release();
    return saved;
}

}  // namespace

bool create_shortcut(const ShortcutLink& link) {
    if (!link.link_path || !link.target) return false;
    IShellLinkA* shell_link = nullptr;
    if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkInterface,
                                reinterpret_cast<void**>(&shell_link)))) {
        return false;
    }
    set_link_fields(shell_link, link);
    bool saved = save_link(shell_link, link.link_path);
    shell_link->Release();
    return saved;
}
