// The records of the product and its look: background (7), accent (8) and
// product (9).
#include "format/page_fonts.h"
#include "frame/heap.h"
#include "frame/installer_state.h"
#include "frame/registry.h"
#include "frame/text_utils.h"
#include "frame/variables.h"
#include "package/record_handlers.h"
#include "readers/record_payloads.h"

namespace {

constexpr char kSetupCaptionTail[] = " Setup";  // the caption is "%s Setup" with the title

// Reads from the item split last, so a caller has to copy what it wants to keep before the next
// split_item.
const char* field(int index) { return field_text(g_state.fields, index); }

// Splits an item into the main thread's field list.
void split_item(format::TextSpan item) {
    char* text = copy_span_text(item);
    split_fields(g_state.fields, text, false);
    heap_free(text);
}

// Fields 0 and 1 of a font item: the face name (at most 31 characters) and
// the colour in web order.
void apply_font_item(format::TextSpan item, char* face, COLORREF& colour) {
    split_item(item);
    const char* name = field(format::kFontFaceField);
    // An empty name falls back to the default face. A longer one is cut by lstrcpynA, which still
    // ends it with a zero byte inside the fixed buffer.
    lstrcpynA(face, *name ? name : format::kDefaultFaceName, kFaceNameSize);
    colour = format::web_colour_to_colour_ref(uint32_t(parse_number(field(format::kFontColourField))));
}

bool is_string_type(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The folder of an earlier installation, when its registry value can be
// read, becomes the proposed installation folder.
void apply_previous_location(format::TextSpan item) {
    split_item(item);
    HKEY root = registry_root_by_name(field(format::kPreviousRootField));
    if (!root) return;
    DWORD type = REG_NONE;
    char* folder = static_cast<char*>(read_registry_value(
        root, field(format::kPreviousKeyField), field(format::kPreviousValueField), &type));
    // Data of another type, a REG_DWORD say, is no path; then, as after a failed read, the
    // proposed folder stays as it was.
    if (folder && is_string_type(type)) set_variable(kInstallPathVariable, folder);
    heap_free(folder);
}

// The caption is joined from the title just stored, so the title has to be replaced first: "Demo"
// gives "Demo Setup".
void apply_product_names(const ProductFields& fields) {
    replace_owned_text(g_state.product_name, copy_span_text(fields.name));
    replace_owned_text(g_state.product_title, copy_span_text(fields.title));
    replace_owned_text(g_state.setup_caption, join_texts(g_state.product_title, kSetupCaptionTail));
}

void apply_look_options(uint8_t options) {
    g_state.welcome_in_header_colour = (options & format::kLookWelcomeInHeaderColour) != 0;
    g_state.background_title_bar = (options & format::kLookBackgroundTitleBar) != 0;
}

// Folder tokens are replaced here, variables only when open_finish_item opens the item at the end
// of the run. The open flag starts clear for an item that is missing or empty.
void apply_finish_items(const ProductFields& fields) {
    for (int i = 0; i < kFinishItemCount; ++i) {
        replace_owned_text(g_state.finish_items[i], expand_span_text(fields.finish_items[i]));
        g_state.finish_item_open[i] = g_state.finish_items[i] && *g_state.finish_items[i];
    }
}

void apply_setup_options(uint8_t options) {
    // A page enable record adds this offset to its dialog ids when it is applied, so the offset
    // reaches only the records that come later in the script.
    g_state.layout_offset = (options & format::kSetupCompactLayout) ? format::kCompactLayoutOffset : 0;
    // The kinds take consecutive bits from kSetupGroupChangeable upward: kind 0 tests that bit,
    // kind 1 the next one, so the order of ShortcutKind is tied to the record format.
    for (int kind = 0; kind < kShortcutKindCount; ++kind) {
        g_state.shortcut_choices[kind].changeable = (options & (format::kSetupGroupChangeable << kind)) != 0;
    }
    // Both start equal. At the end of the run restart_required settles the exit code, while
    // restart_now stands for the user's choice.
    g_state.restart_required = g_state.restart_now = (options & format::kSetupRestart) != 0;
    g_state.uninstaller_wanted = (options & format::kSetupUninstaller) != 0;
}

}  // namespace

void apply_background_record(const uint8_t* payload, uint32_t size) {
    BackgroundFields fields;
    decode_background_payload(payload, size, fields);
    // The record's presence alone asks for the background window; run_install_mode tests this flag
    // after the script is done.
    g_state.background_wanted = true;
    g_state.gradient_start = format::web_colour_to_colour_ref(fields.gradient_start);
    g_state.gradient_end = format::web_colour_to_colour_ref(fields.gradient_end);
}

void apply_accent_record(const uint8_t* payload, uint32_t size) {
    g_state.accent_colour = decode_accent_payload(payload, size);
}

// Both font items and the earlier location pass through the one shared field list, so each must be
// read out before the next is split.
void apply_product_record(const uint8_t* payload, uint32_t size) {
    ProductFields fields;
    decode_product_payload(payload, size, fields);
    apply_product_names(fields);
    apply_font_item(fields.text_font, g_state.text_face, g_state.text_colour);
    g_state.page_colour = fields.page_colour;
    g_state.button_band_colour = fields.button_band_colour;
    apply_font_item(fields.title_font, g_state.title_face, g_state.title_colour);
    g_state.header_band_colour = fields.header_band_colour;
    apply_look_options(fields.look_options);
    apply_previous_location(fields.previous_location);
    apply_finish_items(fields);
    apply_setup_options(fields.setup_options);
}
