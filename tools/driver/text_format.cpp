/*
 * Rewrites text for comparison and for messages, building a new string in one pass and leaving the
 * input untouched.
 */
#include "text_format.h"

namespace carrow_driver {

std::string normalise_line_ends(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a \r directly before \n is dropped: "a\r\nb" becomes "a\nb", while a lone or final
        // \r stays. The length test keeps i + 1 inside the view.
        const bool starts_crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (!starts_crlf)
            result += text[i];
    }
    return result;
}

std::string single_line(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else
            result += c;
    }
    return result;
}

std::string quoted(std::string_view text) {
    std::string result(1, '"');
    result += single_line(text);
    result += '"';
    return result;
}

}  // namespace carrow_driver
