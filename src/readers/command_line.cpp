#include "readers/command_line.h"

namespace {

constexpr uint32_t kLargestLanguageId = 0xffff;
constexpr char kQuote = '"';

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

struct Scan {
    const char* at;
    const char* end;
    bool one_word;  // inside a quoted word, where blanks separate nothing
};

bool ends_word(const Scan& scan, char c) { return !scan.one_word && is_blank(c); }

// Takes the upper-case name when the text goes on with it.
bool take_name(Scan& scan, const char* name) {
    const char* at = scan.at;
    for (; *name; ++name, ++at) {
        if (at == scan.end || upper_ascii(*at) != *name) return false;
    }
    scan.at = at;
    return true;
}

// Up to the next blank; a word that opens with a quote runs to the closing
// one (or the end) and leaves the quotes out.
format::TextSpan take_word(Scan& scan) {
    const bool quoted = scan.at < scan.end && *scan.at == kQuote;
    const char* start = scan.at + quoted;
    const char* stop = start;
    while (stop < scan.end && (quoted ? *stop != kQuote : !ends_word(scan, *stop))) ++stop;
    scan.at = stop + (quoted && stop < scan.end);
    return {start, size_t(stop - start)};
}

bool at_word_end(const Scan& scan) { return scan.at == scan.end || ends_word(scan, *scan.at); }

bool read_language(format::TextSpan digits, CommandLine& line) {
    uint32_t id = 0;
    for (size_t i = 0; i < digits.length; ++i) {
        if (digits.text[i] < '0' || digits.text[i] > '9') return false;
        id = id * 10 + uint32_t(digits.text[i] - '0');
        if (id > kLargestLanguageId) return false;
    }
    line.has_language = digits.length > 0;
    line.language = uint16_t(id);
    return line.has_language;
}

// The folder takes the rest of the line, blanks included, as it stands.
void take_folder(Scan& scan, CommandLine& line) {
    const char* stop = scan.end;
    while (stop > scan.at && is_blank(stop[-1])) --stop;
    line.folder = {scan.at, size_t(stop - scan.at)};
    scan.at = scan.end;
}

bool read_switch(Scan& scan, CommandLine& line) {
    if (take_name(scan, "/D=")) {
        take_folder(scan, line);
        return true;
    }
    if (take_name(scan, "/LANG=")) return read_language(take_word(scan), line) && at_word_end(scan);
    if (take_name(scan, "/LOG=")) {
        line.log_path = take_word(scan);
        return line.log_path.length > 0 && at_word_end(scan);
    }
    bool* const flags[] = {&line.silent, &line.no_restart, &line.help};
    const char* const names[] = {"/S", "/NORESTART", "/?"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        Scan probe = scan;
        if (take_name(probe, names[i]) && at_word_end(probe)) {
            *flags[i] = true;
            scan = probe;
            return true;
        }
    }
    return false;
}

}  // namespace

bool read_command_line(const char* text, size_t length, CommandLine& line) {
    line = CommandLine{};
    line.folder = line.log_path = line.unknown = {"", 0};
    Scan scan = {text, text + length, false};
    take_word(scan);  // the program path
    for (;;) {
        while (scan.at < scan.end && is_blank(*scan.at)) ++scan.at;
        if (scan.at == scan.end) return true;
        const char* word = scan.at;
        // A switch may come quoted whole, "/LOG=C:\my logs\run.txt", as
        // some shells pass on a word with blanks.
        const bool quoted = *word == kQuote;
        Scan part = scan;
        if (quoted) {
            const format::TextSpan inner = take_word(scan);
            part = {inner.text, inner.text + inner.length, true};
        }
        const bool known = read_switch(part, line) && (!quoted || part.at == part.end);
        if (!quoted) scan = part;
        if (!known) {
            scan.at = word;
            line.unknown = take_word(scan);
            if (line.unknown.length == 0) line.unknown = {word, 1};  // a lone quote
            return false;
        }
    }
}
