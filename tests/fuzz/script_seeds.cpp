/*
 * Builds named setup scripts as raw bytes: some run properly to an end marker, others hold odd
 * records or break off. Small helpers lay out single fields, record() puts a payload behind its
 * type, and script_seeds() joins the results. The end marker is added there and not in
 * every_record(), so that the same records also serve for the script that is cut off.
 */
#include "script_seeds.h"

#include <string>

#include "format/script_format.h"

namespace {

using format::RecordType;
using testpkg::Bytes;
using testpkg::concat;

// The NUL is part of the field, so text("") still takes one byte and the fields after it keep
// their order.
Bytes text(const std::string& value) {
    Bytes bytes(value.begin(), value.end());
    bytes.push_back(0);
    return bytes;
}

// Low byte first: u16(25) gives 19 00, and u32(0x00c88c00) gives 00 8c c8 00.
Bytes u16(uint16_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }
Bytes u32(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

Bytes record(RecordType type, const Bytes& payload) { return testpkg::raw_record(int32_t(type), payload); }
Bytes text_record(RecordType type, const std::string& value) { return record(type, text(value)); }

// Four bytes come before the text: two of language, one of group, one of index. With "Weiter" and
// its NUL the payload has 11 bytes.
Bytes localized(uint16_t language, uint8_t group, uint8_t index, const std::string& value) {
    return record(RecordType::text, concat({u16(language), {group, index}, text(value)}));
}

Bytes product(uint8_t setup_options) {
    // The fields carry no tags, only an order, so adding or moving one shifts all that follow. A
    // braced {setup_options} is a vector holding that one byte, not a vector of that length.
    return record(RecordType::product,
                  concat({text("Widget"), text("Widget 2"), text("Tahoma,0x202020"), u32(1u << 24), u32(0x00f0f0f0),
                          text(",0x000080"), u32(0x00ffffff), {format::kLookBackgroundTitleBar},
                          text("HKLM,Software\\Widget,InstallPath"), text("<ProgramFiles>\\Widget\\readme.txt"),
                          text(""), {setup_options}}));
}

Bytes every_record() {
    const uint8_t messages = uint8_t(format::TextGroup::message);
    const uint8_t errors = uint8_t(format::TextGroup::error);
    const uint8_t buttons = uint8_t(format::TextGroup::button);
    return concat({
        record(RecordType::variable, concat({text("%InstallPath%"), text("<ProgramFiles>\\Widget")})),
        record(RecordType::variable, concat({text("%ShortcutsGroup%"), text("Widget")})),
        product(format::kSetupCompactLayout | format::kSetupGroupChangeable | format::kSetupUninstaller),
        record(RecordType::page_enable, {1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1}),
        text_record(RecordType::license, "Terms of use"),
        text_record(RecordType::readme, "Read me"),
        record(RecordType::language, concat({{1}, u16(9), u16(7), u16(25)})),
        localized(9, 1, 0, "Welcome to <ProgramFiles>"),
        localized(9, messages, 0, "Leave the setup?"),
        localized(9, errors, 21, "Error creating folder '%s'.\nContinue?"),
        localized(7, buttons, 1, "Weiter"),
        record(RecordType::background, concat({u32(0x000080), u32(0x000000)})),
        record(RecordType::accent, u32(0x00c88c00)),
        text_record(RecordType::shortcut, "%ShortcutsGroup%\\Widget.lnk,%InstallPath%\\widget.exe,,,,0,1,0"),
        text_record(RecordType::shortcut, "<Desktop>\\Widget.lnk,%InstallPath%\\widget.exe"),
        text_record(RecordType::registry, "2,Software\\Widget,InstallPath,1,%InstallPath%"),
        text_record(RecordType::ini, "%InstallPath%\\widget.ini,Main,Folder,%InstallPath%"),
        text_record(RecordType::launch, "open,%InstallPath%\\readme.txt,,11,0,1,0"),
        text_record(RecordType::launch, "%InstallPath%\\setup-helper.exe,/quiet,,0"),
        text_record(RecordType::registration, "%InstallPath%\\widget.dll,DllRegisterServer,,,10,1"),
        text_record(RecordType::association, ".wdg,Widget.Document,%InstallPath%\\widget.exe"),
        text_record(RecordType::background_text, "\"Widget 2\",20,20,0xffffff"),
    });
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> script_seeds() {
    const Bytes full = concat({every_record(), testpkg::end_marker()});
    Bytes cut = every_record();
    // The last record's text is 25 characters and a NUL, so dropping 5 bytes leaves 21 of the 26
    // and the script breaks off inside a payload.
    cut.resize(cut.size() - 5);
    // Bytes(12, 1) in parentheses is twelve bytes of 1; braces would make it the two bytes 12 and
    // 1. The six-byte language payload has five bytes after its first, which is two ids and half
    // of a third.
    return {
        {"end-marker-only", testpkg::end_marker()},
        {"every-record", full},
        {"standard-layout", concat({product(0), record(RecordType::page_enable, Bytes(12, 1)), testpkg::end_marker()})},
        {"unknown-types", concat({testpkg::raw_record(0, text("x")), testpkg::raw_record(17, {}),
                                  text_record(RecordType::ini, "a,b,c"), testpkg::end_marker()})},
        {"cut-short", cut},
        {"even-language-record", concat({record(RecordType::language, {0, 9, 0, 7, 0, 9}), testpkg::end_marker()})},
    };
}
