// What the preview needs to know of a package before it runs it: the pages
// it enables, how many languages its language page offers, and the fonts
// its pages' texts are drawn in.
#pragma once
#include <string>
#include <vector>

#include "report_value.h"

namespace preview {

struct PackageFacts {
    std::vector<std::string> enabled_pages;  // the project file's page names
    bool language_page = false;
    int languages = 1;
    // As the driver takes them: "FACE,POINTS,WEIGHT".
    std::string title_font;
    std::string text_font;
};

// From inspect's report of the package.
PackageFacts read_package_facts(const build::Value& report);

}  // namespace preview
