// The setup script: record types, the layout of their payloads, text groups,
// option bits and comma-field positions. Shared by the stub, which reads the
// script, and the builder, which writes it; neither repeats a number.
#pragma once
#include <stdint.h>

namespace format {

// Record framing (head, end marker) lives in package_format.h.
enum class RecordType : int32_t {
    variable = 1,
    page_enable = 2,
    license = 3,
    readme = 4,
    text = 5,
    language = 6,
    background = 7,
    accent = 8,
    product = 9,
    shortcut = 10,
    registry = 11,
    ini = 12,
    launch = 13,
    registration = 14,
    association = 15,
    background_text = 16,
    unattended = 17,     // no payload: the installer reads its command line
    transactional = 18,  // no payload: what the installation replaces is kept for its rollback
};
constexpr int32_t kFirstRecordType = 1;
constexpr int32_t kLastRecordType = 18;

// Page-enable record: one byte per page index 0..11, nonzero enables.
constexpr uint32_t kEnabledPageCount = 12;

// Text record: u16 language id, byte text group, byte index, text.
constexpr uint16_t kLanguageIdCount = 98;  // ids 0..97
constexpr uint8_t kPageTextGroupCount = 13;  // groups 0..12: the page records
enum class TextGroup : uint8_t {
    message = 0x60,
    error = 0x70,
    button = 0x80,
};

// Language record: byte automatic choice flag, then u16 language ids.
constexpr uint32_t kLanguageIdsOffset = 1;
constexpr uint32_t kLanguageIdSize = 2;

// Product record, item 8: look options.
constexpr uint8_t kLookWelcomeInHeaderColour = 0x01;
constexpr uint8_t kLookBackgroundTitleBar = 0x02;

// Product record, item 12: setup options.
constexpr uint8_t kSetupCompactLayout = 0x01;
constexpr uint8_t kSetupGroupChangeable = 0x02;  // then desktop 0x04, quick launch 0x08
constexpr uint8_t kSetupRestart = 0x10;
constexpr uint8_t kSetupUninstaller = 0x20;
constexpr uint32_t kCompactLayoutOffset = 20;

// Comma fields of the product record's font items (3, 6) and its previous
// installation item (9).
constexpr int kFontFaceField = 0;
constexpr int kFontColourField = 1;
constexpr int kPreviousRootField = 0;
constexpr int kPreviousKeyField = 1;
constexpr int kPreviousValueField = 2;

// Comma fields of a launch record; the stored entry drops the page field.
constexpr int kLaunchProgramField = 0;
constexpr int kLaunchFileField = 1;
constexpr int kLaunchFolderField = 2;
constexpr int kLaunchPageField = 3;
constexpr int kLaunchWaitField = 4;
constexpr int kLaunchOnceField = 5;
constexpr int kLaunchWindowModeField = 6;

// Comma fields of a registration record; the stored entry drops the page field.
constexpr int kRegistrationLibraryField = 0;
constexpr int kRegistrationFunctionField = 1;
constexpr int kRegistrationFirstArgumentField = 2;
constexpr int kRegistrationSecondArgumentField = 3;
constexpr int kRegistrationPageField = 4;
constexpr int kRegistrationOnceField = 5;

// Page numbers of launch and registration records: 1..12 name the page
// record (number - 1); an empty page field means the installing page's 11.
constexpr int32_t kStartListPage = 0;
constexpr int32_t kEndListPage = -1;
constexpr int32_t kFirstEntryPage = 1;
constexpr int32_t kLastEntryPage = 12;
constexpr int32_t kDefaultEntryPage = 11;

// System colour flags encoding of the product record's u32 colours: a
// colour reference, or one of these bits for a system colour.
constexpr uint32_t kColourSystemButtonFace = 1u << 24;
constexpr uint32_t kColourSystemWindow = 1u << 25;

// Colours in web order 0xRRGGBB become colour references 0x00BBGGRR: red
// and blue trade places, the other bytes stay.
constexpr uint32_t web_colour_to_colour_ref(uint32_t web) {
    return (web & 0xff00ff00u) | ((web >> 16) & 0xffu) | ((web & 0xffu) << 16);
}

}  // namespace format
