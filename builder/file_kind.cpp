/*
 * Names the kinds of file the builder refuses; the path form asks the file system and hands the
 * type to the other form.
 */
#include "file_kind.h"

namespace build {

std::string irregular_kind(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::regular:
        case file_type::none:  // could not be looked at: opening it tells why
        case file_type::not_found: return "";
        case file_type::directory: return "a folder";
        case file_type::fifo: return "a FIFO";
        case file_type::block:
        case file_type::character: return "a device";
        case file_type::socket: return "a socket";
        default: return "not a regular file";
    }
}

std::string irregular_kind(const std::filesystem::path& path) {
    // An error is dropped because status then yields none or not_found, and both give an empty
    // name.
    std::error_code ignored;
    return irregular_kind(std::filesystem::status(path, ignored).type());
}

}  // namespace build
