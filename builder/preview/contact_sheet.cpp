/*
 * Writes the preview's result as one HTML page in a single forward pass: the findings first, then
 * a figure for each picture in the order the result holds them. Nothing is sorted here, so the
 * headings group well only because the walks append the pictures of one language and resolution
 * next to each other. Text from the result and the package name go through escaped on their way to
 * the page, while numbers and the markup itself are streamed as they are.
 */
#include "contact_sheet.h"

#include <fstream>
#include <stdexcept>

namespace preview {

namespace {

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em}figure{display:inline-block;vertical-align:top;margin:0 1em 1em 0}"
    "figcaption{font-size:90%}img{border:1px solid #888}.found{color:#a00000}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;text-align:left}";

// Works byte by byte, so everything but the four characters passes unchanged, whatever its
// encoding. The quote is among them because the result also fills attributes such as src and alt.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// All three must agree. A finding whose page has no picture, such as one that never appears,
// therefore shows only in the table.
bool finding_on(const Finding& finding, const Picture& picture) {
    return finding.page == picture.page && finding.language == picture.language && finding.dpi == picture.dpi;
}

void write_findings_table(std::ostream& out, const PreviewResult& result) {
    if (result.findings.empty()) {
        out << "<p>Nothing found: every text fits, no page shows a raw variable or folder token, "
               "no message box came up, every enabled page appeared.</p>\n";
        return;
    }
    out << "<p class=\"found\">" << result.findings.size() << " findings.</p>\n<table>\n"
        << "<tr><th>page</th><th>language</th><th>dpi</th><th>control</th><th>finding</th><th>text</th></tr>\n";
    for (const Finding& f : result.findings)
        out << "<tr><td>" << escaped(f.page) << "</td><td>" << escaped(f.language) << "</td><td>" << f.dpi
            << "</td><td>" << escaped(f.control) << "</td><td>" << escaped(f.kind) << "</td><td>" << escaped(f.text)
            << "</td></tr>\n";
    out << "</table>\n";
}

void write_picture(std::ostream& out, const Picture& picture, const PreviewResult& result) {
    out << "<figure><img src=\"" << escaped(picture.file) << "\" alt=\"" << escaped(picture.page) << "\">"
        << "<figcaption><b>" << escaped(picture.page) << "</b> &middot; " << escaped(picture.language) << " &middot; "
        << picture.dpi << " dpi";
    if (!picture.note.empty()) out << "<br>" << escaped(picture.note);
    for (const Finding& f : result.findings)
        if (finding_on(f, picture))
            out << "<br><span class=\"found\">" << escaped(f.kind) << " " << escaped(f.control) << ": "
                << escaped(f.text) << "</span>";
    out << "</figcaption></figure>\n";
}

}  // namespace

// The folder must exist already: opening the stream does not create it, and a failed open throws.
void write_contact_sheet(const std::filesystem::path& file, const std::string& package, const PreviewResult& result) {
    std::ofstream out(file);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    // Texts are written without conversion, so the charset declared here decides how a browser
    // reads their bytes.
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"windows-1252\"><title>Preview of " << escaped(package)
        << "</title><style>" << kStyle << "</style></head><body>\n<h1>Preview of " << escaped(package) << "</h1>\n";
    write_findings_table(out, result);
    if (result.pictures.empty()) out << "<p>The package showed no page and no window.</p>\n";
    std::string section;
    for (const Picture& picture : result.pictures) {
        const std::string heading = picture.language + ", " + std::to_string(picture.dpi) + " dpi";
        // The section starts empty and a heading never is, so the first picture opens one;
        // "English, 96 dpi" followed by "English, 144 dpi" opens another.
        if (heading != section) {
            section = heading;
            out << "<h2>" << escaped(heading) << "</h2>\n";
        }
        write_picture(out, picture, result);
    }
    out << "</body></html>\n";
}

}  // namespace preview
