// What the walks saw: the pictures taken and what was found wrong, read
// from the driver's lines (tab-separated: "page", "language", "message",
// "finding", see the driver's walk steps).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace preview {

struct Picture {
    std::string page, file, language, note;
    int dpi = 0;
};

struct Finding {
    std::string page, kind, control, text, language;
    int dpi = 0;
};

struct PreviewResult {
    std::vector<Picture> pictures;
    std::vector<Finding> findings;
};

// Takes one walk's output into the result. The language is the one the
// walk started in; a language line of the output renames it. Returns the
// language the walk ended in.
std::string take_walk_output(const std::string& output, int dpi, std::string language, PreviewResult& result);

// Every expected page that no picture since `first_picture` shows.
void note_missing_pages(const std::vector<std::string>& expected, std::size_t first_picture, PreviewResult& result,
                        const std::string& language, int dpi);

}  // namespace preview
