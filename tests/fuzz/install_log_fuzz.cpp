// The install log as the uninstaller reads it: any bytes, in a block that
// ends with the one zero byte the reader adds, so that a read past it is
// caught. The header's texts and every body line must lie inside the block;
// the walk must visit exactly one line per line feed, last first, and leave
// the bytes after the last line feed as they were.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "readers/log_text.h"

namespace {

struct Block {
    char* begin;
    char* end;  // the added zero byte

    bool holds_text(const char* text) const {
        if (text < begin || text > end) return false;
        return text + std::strlen(text) <= end;
    }
};

void walk_checked(const Block& block, char* body, size_t size) {
    const size_t line_feeds = count_line_feeds(body, size);
    size_t tail = size;
    while (tail > 0 && body[tail - 1] != kLogLineFeed) --tail;
    std::vector<char> after(body + tail, body + size);

    LineWalk walk;
    FUZZ_CHECK(start_line_walk(body, size, walk) == (line_feeds > 0));
    if (line_feeds == 0) return;
    size_t lines = 0;
    const char* previous_start = body + size;
    LogLine line;
    while (take_previous_line(walk, line)) {
        ++lines;
        FUZZ_CHECK(block.holds_text(line.text) && line.text >= body);
        FUZZ_CHECK(line.text < previous_start + 2);
        previous_start = line.text;
        FUZZ_CHECK(lines <= line_feeds);
    }
    FUZZ_CHECK(lines == line_feeds && walk.done);
    FUZZ_CHECK(std::equal(after.begin(), after.end(), body + tail));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (size) std::memcpy(text, data, size);
    text[size] = 0;
    const Block block{text, text + size};
    LogHeader header = {};
    if (cut_log_header(text, size, header)) {
        FUZZ_CHECK(block.holds_text(header.title) && block.holds_text(header.name) &&
                   block.holds_text(header.settings));
        FUZZ_CHECK(header.body >= text && header.body + header.body_size == block.end);
        walk_checked(block, header.body, header.body_size);
    }
    std::free(text);
    return 0;
}
