/*
 * Boils the inspection report down to the facts the walks need. One pass over the records picks
 * those of type product, page-enable and language and copies what they hold into facts that start
 * out with defaults, so an absent record leaves usable values instead of an error. A later record
 * of the same type replaces the fonts or the language count but adds to the list of pages.
 */
#include "package_facts.h"

#include "format/page_fonts.h"
#include "format/pages.h"
#include "format/script_format.h"

namespace preview {

namespace {

// The pointer leads into the value's own items, so it holds only as long as the report does. Of
// several items with one name the first wins.
const build::Value* find_item(const build::Value& value, const std::string& name) {
    for (const auto& [key, item] : value.items)
        if (key == name) return &item;
    return nullptr;
}

std::string text_item(const build::Value& value, const std::string& name) {
    const build::Value* item = find_item(value, name);
    return item ? item->text : std::string();
}

const char* page_name(int64_t index) {
    for (const PageName& page : kPageNames)
        if (page.index == index) return page.name;
    return nullptr;
}

// A font item is "FACE,COLOUR"; the program takes an empty face as its default.
std::string font_description(const std::string& item, int points, long weight) {
    // Without a comma, find returns npos and the whole text is the face. "Arial,255" at 12 points
    // and weight 700 gives "Arial,12,700": the colour is dropped.
    std::string face = item.substr(0, item.find(','));
    if (face.empty()) face = format::kDefaultFaceName;
    return face + "," + std::to_string(points) + "," + std::to_string(weight);
}

void read_product(const build::Value& record, PackageFacts& facts) {
    const build::Value* options = find_item(record, "setup-options");
    // A record without options counts as the normal layout. The bit changes the title's size only.
    const bool compact = options && (options->number & format::kSetupCompactLayout);
    facts.title_font = font_description(text_item(record, "title-font"),
                                        compact ? format::kCompactTitlePoints : format::kTitlePoints,
                                        format::kBoldWeight);
    facts.text_font = font_description(text_item(record, "text-font"), format::kTextPoints, format::kNormalWeight);
}

void read_enabled_pages(const build::Value& record, PackageFacts& facts) {
    const build::Value* enabled = find_item(record, "enabled");
    if (!enabled) return;
    for (const auto& [key, index] : enabled->items) {
        // The two tests are independent: the language page sets its flag even if the table has no
        // name for it, and other numbers without a name are passed over.
        if (index.number == kLanguagePage) facts.language_page = true;
        if (const char* name = page_name(index.number)) facts.enabled_pages.push_back(name);
    }
}

}  // namespace

PackageFacts read_package_facts(const build::Value& report) {
    PackageFacts facts;
    facts.title_font = font_description("", format::kTitlePoints, format::kBoldWeight);
    facts.text_font = font_description("", format::kTextPoints, format::kNormalWeight);
    const build::Value* records = find_item(report, "records");
    if (!records) return facts;
    for (const auto& [key, record] : records->items) {
        const std::string type = text_item(record, "type");
        if (type == "product") read_product(record, facts);
        if (type == "page-enable") read_enabled_pages(record, facts);
        const build::Value* languages = type == "language" ? find_item(record, "languages") : nullptr;
        // An empty list keeps the default of 1, so the walks still make one round.
        if (languages && !languages->items.empty()) facts.languages = int(languages->items.size());
    }
    return facts;
}

}  // namespace preview
