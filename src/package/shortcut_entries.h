// Shortcut entries as the script reader keeps them. The install worker skips
// an entry whose kind the user did not choose, and the kind shows only in the
// entry as the script wrote it ("%ShortcutsGroup%", "<Desktop>",
// "<CommonDesktop>", "<QuickLaunch>"), before its folder tokens were
// replaced. So each slot of the shortcut list holds one mark character,
// '0' + the mention bits, followed by the expanded entry; read the two
// through these functions.
#pragma once
#include <stdint.h>

// Positions in the installer state's shortcut choices.
enum ShortcutKind : int {
    kGroupShortcut = 0,
    kDesktopShortcut = 1,
    kQuickLaunchShortcut = 2,
};

constexpr uint8_t mention_bit(ShortcutKind kind) { return uint8_t(1u << kind); }

// The mention bits of a text (case-insensitive).
uint8_t shortcut_mentions(const char* text);

// The expanded entry of a slot (borrowed), none for a slot outside the list.
const char* shortcut_entry_text(int index);
// The mention bits the entry's script text held; 0 outside the list.
uint8_t shortcut_entry_mentions(int index);
