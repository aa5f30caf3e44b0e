// The command line of a package that reads one: any bytes the caller of the
// installer put there. Every text it hands back must lie inside the line,
// a line it refuses must name a word of it, and the folder, which takes the
// rest of the line or of its quoted word, must end where the line or that
// quoted word does, but for trailing blanks.
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "readers/command_line.h"

namespace {

void check_inside(const char* begin, const char* end, format::TextSpan span) {
    if (span.length == 0) return;
    FUZZ_CHECK(span.text >= begin && span.text + span.length <= end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    std::vector<char> text(data, data + size);
    const char* begin = text.data();
    const char* end = begin + size;
    CommandLine line;
    const bool read = read_command_line(begin, size, line);
    check_inside(begin, end, line.folder);
    check_inside(begin, end, line.log_path);
    check_inside(begin, end, line.unknown);
    FUZZ_CHECK(read == (line.unknown.length == 0));
    if (line.folder.length > 0) {
        const char* stop = line.folder.text + line.folder.length;
        while (stop < end && (*stop == ' ' || *stop == '\t')) ++stop;
        FUZZ_CHECK(stop == end || *stop == '"');
    }
    return 0;
}
