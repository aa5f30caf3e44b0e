// The wizard's page indices, shared by the program and the builder, and the
// names the project file gives them. Indices 4, 5 and 7 are reserved; the
// uninstall window takes index 12.
#pragma once

enum : int {
    kLanguagePage = 0,
    kWelcomePage = 1,
    kLicensePage = 2,
    kReadmePage = 3,
    kDestinationPage = 6,
    kShortcutsPage = 8,
    kReadyPage = 9,
    kInstallingPage = 10,
    kFinishPage = 11,
    kUninstallPage = 12,
};

// The gaps between the pages (4, 5 and 7) have no page: a script that
// enables one gets it passed over as a disabled page is.
constexpr bool is_reserved_page(int index) {
    return (index > kReadmePage && index < kDestinationPage) || (index > kDestinationPage && index < kShortcutsPage);
}

struct PageName {
    const char* name;
    int index;
};

constexpr PageName kPageNames[] = {
    {"language", kLanguagePage},     {"welcome", kWelcomePage}, {"license", kLicensePage},
    {"readme", kReadmePage},         {"folder", kDestinationPage}, {"shortcuts", kShortcutsPage},
    {"ready", kReadyPage},           {"installing", kInstallingPage}, {"finish", kFinishPage},
    {"uninstall", kUninstallPage},
};
