#include "readers/log_text.h"


namespace {

// The line that starts at *position, cut at its line feed; the position
// moves past it. None when the rest holds no line feed.
char* cut_line(char* text, size_t size, size_t* position) {
    for (size_t end = *position; end < size; ++end) {
        if (text[end] != kLogLineFeed) continue;
        char* line = text + *position;
        text[end] = 0;
        *position = end + 1;
        return line;
    }
    return nullptr;
}

// Whole bytes, so that a zero byte inside line 1 does not pass for its end.
bool is_signature(const char* line, size_t length) {
    constexpr size_t kSignatureLength = sizeof(kLogSignature) - 1;
    if (length != kSignatureLength) return false;
    for (size_t i = 0; i < kSignatureLength; ++i) {
        if (line[i] != kLogSignature[i]) return false;
    }
    return true;
}

}  // namespace

bool cut_log_header(char* text, size_t size, LogHeader& header) {
    size_t position = 0;
    const char* lines[kLogHeaderLines] = {};
    for (int i = 0; i < kLogHeaderLines; ++i) {
        size_t start = position;
        lines[i] = cut_line(text, size, &position);
        if (!lines[i]) return false;
        if (i == 0 && !is_signature(lines[i], position - 1 - start)) return false;
    }
    header.title = lines[1];
    header.name = lines[2];
    header.settings = lines[3];
    header.body = text + position;
    header.body_size = size - position;
    return true;
}

size_t count_line_feeds(const char* body, size_t size) {
    size_t count = 0;
    for (size_t i = 0; i < size; ++i) count += body[i] == kLogLineFeed;
    return count;
}

bool start_line_walk(char* body, size_t size, LineWalk& walk) {
    walk = LineWalk{body, 0, count_line_feeds(body, size), false};
    if (walk.line_feeds == 0) return false;
    walk.end = size;
    while (body[walk.end - 1] != kLogLineFeed) --walk.end;
    --walk.end;
    return true;
}

bool take_previous_line(LineWalk& walk, LogLine& line) {
    if (walk.done || walk.line_feeds == 0) return false;
    char* body = walk.body;
    body[walk.end] = 0;
    size_t start = walk.end;
    while (start > 0 && body[start - 1] != kLogLineFeed) --start;
    const char* text = body + start;
    line.kind = text[0];
    // A line shorter than two characters has only its zero byte left.
    line.text = !text[0] ? text : !text[1] ? text + 1 : text + 2;
    if (start == 0) {
        walk.done = true;
    } else {
        walk.end = start - 1;
    }
    return true;
}
