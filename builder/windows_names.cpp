#include "windows_names.h"

#include <algorithm>
#include <cctype>

#include "code_page.h"

namespace build {

namespace {

// Characters no Windows file name may hold; the backslash would also split
// the entry into two path components.
constexpr const char* kForbiddenNameCharacters = "\\/:*?\"<>|";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kFirstNonAscii = 0x80;
// In code page 1252 the lower-case letters à to þ (but the division sign)
// lie 0x20 above their capitals.
constexpr unsigned char kWesternLowerFirst = 0xe0, kWesternLowerLast = 0xfe, kWesternDivision = 0xf7;
constexpr unsigned char kCaseDistance = 0x20;

const char* const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// "nul.txt" and "NUL " open the device too: what counts is the part before
// the first dot, without trailing spaces.
bool is_device_name(const std::string& name) {
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    return std::find(std::begin(kDeviceNames), std::end(kDeviceNames), stem) != std::end(kDeviceNames);
}

}  // namespace

std::string name_refusal(const std::string& name) {
    if (name.empty()) return "is empty";
    for (unsigned char c : name) {
        if (c < kFirstPrintable || std::string(kForbiddenNameCharacters).find(char(c)) != std::string::npos) {
            return std::string("holds '") + char(c) + "', which a Windows file name cannot hold";
        }
    }
    if (is_device_name(name)) return "is a device name that Windows keeps for itself";
    if (name.back() == '.' || name.back() == ' ') {
        return "ends in a dot or a space, which Windows drops: another file would be written";
    }
    return "";
}

std::string folded_name(const std::string& name, unsigned code_page) {
    std::string folded = name;
    for (char& c : folded) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < kFirstNonAscii) {
            c = char(std::toupper(byte));
        } else if (code_page == kWesternCodePage && byte >= kWesternLowerFirst && byte <= kWesternLowerLast &&
                   byte != kWesternDivision) {
            c = char(byte - kCaseDistance);
        }
    }
    return folded;
}

}  // namespace build
