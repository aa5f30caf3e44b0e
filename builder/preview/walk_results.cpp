/*
 * Turns the driver's lines into pictures and findings, and adds a finding for each expected page
 * that no picture shows. The order of the lines matters: a language line names the language of
 * what follows it, and a message belongs to the latest picture. New entries go to the end of the
 * shared result, so positions noted before a walk stay valid after it.
 */
#include "walk_results.h"

#include <algorithm>
#include <sstream>

namespace preview {

namespace {

std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // An empty field between two tabs is kept, so the fields after it hold their positions.
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

constexpr std::size_t kPageFields = 3, kMessageFields = 4, kFindingFields = 5;

}  // namespace

std::string take_walk_output(const std::string& output, int dpi, std::string language, PreviewResult& result) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> f = split_fields(line);
        // A line counts only when both its first word and its number of fields fit; others are
        // passed over.
        if (f.size() == 2 && f[0] == "language") language = f[1];
        if (f.size() == kPageFields && f[0] == "page") result.pictures.push_back({f[1], f[2], language, "", dpi});
        if (f.size() == kMessageFields && f[0] == "message" && !result.pictures.empty())
            result.pictures.back().note = f[2] + ": " + f[3];
        if (f.size() == kFindingFields && f[0] == "finding")
            result.findings.push_back({f[1], f[2], f[3], f[4], language, dpi});
    }
    return language;
}

void note_missing_pages(const std::vector<std::string>& expected, std::size_t first_picture, PreviewResult& result,
                        const std::string& language, int dpi) {
    for (const std::string& page : expected) {
        // With 12 pictures from earlier walks the search starts at index 12. If this walk added
        // none, the range is empty and every expected page is reported.
        const bool shown = std::any_of(result.pictures.begin() + std::ptrdiff_t(first_picture), result.pictures.end(),
                                       [&](const Picture& picture) { return picture.page == page; });
        if (!shown) result.findings.push_back({page, "never appears", "", "", language, dpi});
    }
}

}  // namespace preview
