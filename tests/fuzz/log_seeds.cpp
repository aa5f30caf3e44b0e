/*
 * Joins one shared header with varying bodies into named logs, which make_seeds.cpp writes out as
 * files.
 */
#include "log_seeds.h"

namespace {

const std::string kHeader =
    "=== Carrowsetup log file ===\nDemo Product\nDemoProduct\n"
    "0,0x800000,0x2000000,0x1000000,0x2000000,MS Sans Serif,0x0,MS Sans Serif,0x0\n";

// The g line's path itself contains a comma, the character that also separates fields.
const std::string kBody =
    "a,C:\\Program Files\\Demo\n"
    "b,C:\\Program Files\\Demo\\readme.txt\n"
    "g,C:\\Program Files\\Demo\\shared, Inc.dll\n"
    "h,C:\\Users\\Public\\Desktop\\Demo.lnk\n"
    "e,1,Software\\Demo\n"
    "c,1,Software\\Demo,Version\n"
    "d,C:\\Program Files\\Demo\\cleanup.exe,/quiet,,0\n"
    "f,C:\\Program Files\\Demo\\demo.dll,DllUnregisterServer,,\n"
    "e,2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\DemoProduct,1\n";

// Adds no zero byte; the fuzz target appends its own.
testpkg::Bytes bytes_of(const std::string& text) { return testpkg::Bytes(text.begin(), text.end()); }

}  // namespace

std::vector<std::pair<std::string, testpkg::Bytes>> log_seeds() {
    // The log cut short has nine line feeds, so the walk must visit nine lines and leave the tail
    // alone; the header by itself leaves no line to walk.
    return {
        {"every-kind.log", bytes_of(kHeader + kBody)},
        {"no-final-line-feed.log", bytes_of(kHeader + kBody + "b,C:\\cut")},
        {"header-only.log", bytes_of(kHeader)},
        {"short-lines.log", bytes_of(kHeader + "\n\na\nb,\nx,y,z\n")},
    };
}
