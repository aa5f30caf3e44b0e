// make-fuzz-seeds OUT: writes the fuzz targets' seed inputs with the test
// package writer, one folder per kind of input (packages/: whole setup
// packages; scripts/: inflated setup scripts; logs/: install logs;
// command_lines/: installer command lines; streams/: the inflate target's
// settings, then a stream or a payload to deflate). Seeds
// start the fuzzer from inputs that pass every check, so it spends its time
// on the reader's deeper paths.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "entry_area_writer.h"
#include "package_writer.h"
#include "log_seeds.h"
#include "script_seeds.h"

namespace {

using testpkg::Bytes;
using testpkg::GroupPlan;
using testpkg::file_entry;
using testpkg::folder_entry;

constexpr int32_t kVariableRecord = 1;
constexpr size_t kSeedStubSize = 64;  // the smallest stub: the DOS header alone
// A signed seed: the stand-in program's PE headers, then a small table.
constexpr size_t kSeedProgramSize = 512;
constexpr uint32_t kSeedTableSize = 24;

Bytes text_bytes(const std::string& text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

Bytes counting_bytes(size_t size, uint8_t step) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * step + (i >> 7));
    return bytes;
}

// Bytes deflate cannot shrink: streams of more than one decoder slice.
Bytes noise(size_t size) {
    Bytes bytes(size);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) b = uint8_t((state = state * 1664525 + 1013904223) >> 24);
    return bytes;
}

Bytes variable_script() {
    Bytes payload = testpkg::concat({text_bytes("%InstallPath%"), text_bytes("<ProgramFiles>\\Product")});
    return testpkg::concat({testpkg::raw_record(kVariableRecord, payload), testpkg::end_marker()});
}

Bytes package(const std::vector<GroupPlan>& groups, const Bytes& script, const Bytes& stub) {
    testpkg::PackagePlan plan;
    plan.stub = stub;
    plan.entries = testpkg::entry_area(groups);
    plan.script = script;
    plan.required_space = 4096;
    return testpkg::build_package(plan);
}

std::vector<GroupPlan> tree_groups() {
    GroupPlan nested{"%InstallPath%", 1, 0, 0,
                     {folder_entry("a", 0), folder_entry("b", 1), file_entry("n.txt", 2, counting_bytes(40, 3)),
                      file_entry("c.bin", 1, counting_bytes(300, 5), true), file_entry("empty", 0, {}),
                      file_entry("top.txt", 1, counting_bytes(12, 1))}};
    GroupPlan shared{"<System>", 2, 1, 1, {file_entry("lib.dll", 0, counting_bytes(700, 11), true)}};
    return {nested, {"<Temp>", 4, 2, 0, {}}, shared};
}

std::vector<std::pair<std::string, Bytes>> package_seeds() {
    Bytes long_script = testpkg::concat({testpkg::raw_record(3, noise(9000)), variable_script()});
    const Bytes stub = testpkg::stand_in_stub(kSeedStubSize);
    const Bytes signed_tree = testpkg::sign_package(
        package(tree_groups(), variable_script(), testpkg::stand_in_program(kSeedProgramSize)), kSeedTableSize);
    return {
        {"empty-area", package({}, testpkg::end_marker(), stub)},
        {"empty-group", package({{"%InstallPath%", 0, 0, 0, {}}}, variable_script(), stub)},
        {"tree", package(tree_groups(), variable_script(), stub)},
        {"large-entry", package({{"T", 0, 0, 0, {file_entry("big", 0, noise(9000), true),
                                                 file_entry("raw", 0, counting_bytes(100, 2))}}},
                                testpkg::end_marker(), stub)},
        {"long-script", package({}, long_script, stub)},
        {"signed-tree", signed_tree},
    };
}

// Every switch once, a quoted log path and a folder with blanks, and a line
// that stops at an unknown word.
std::vector<std::pair<std::string, std::string>> command_line_seeds() {
    return {
        {"all-switches", "\"C:\\Setup Files\\setup.exe\" /S /NORESTART /LANG=9 /LOG=\"C:\\a b\\run.txt\" /D=C:\\My Apps\\Widget"},
        {"help", "setup.exe /?"},
        {"unknown", "setup.exe /s /quiet"},
    };
}

// The inflate target's settings (inflate_fuzz.cpp) and what follows them:
// a package's stream as given, payloads to deflate into one block or through
// a window-sized buffer, in a final block, and a raw stream as the boot's.
std::vector<std::pair<std::string, Bytes>> stream_seeds() {
    constexpr uint8_t kAsGiven = 0, kDeflate = 1, kRawDeflate = 3, kHandedOver = 0x10, kFinished = 0x20;
    constexpr uint8_t kLevelNine = 0x90, kLevelOne = 0x10;
    auto seed = [](uint8_t kind, uint8_t level, const Bytes& rest) {
        return testpkg::concat({Bytes{kind, level, 0xff, 0xff, 0xff, 0xff, 0xff, 0}, rest});
    };
    Bytes repeating = testpkg::concat({noise(3000), counting_bytes(40000, 7), noise(2000), counting_bytes(30000, 3)});
    return {
        {"package-stream", seed(kAsGiven, 0, testpkg::compress_sync_flushed(counting_bytes(5000, 9)))},
        {"deflated", seed(kDeflate, kLevelNine, counting_bytes(3000, 5))},
        {"handed-over", seed(kDeflate | kHandedOver, kLevelOne, repeating)},
        {"final-block", seed(kDeflate | kFinished, kLevelNine, noise(5000))},
        {"raw-whole", seed(kRawDeflate | kFinished, kLevelNine, counting_bytes(2000, 13))},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-fuzz-seeds OUT\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out / "packages");
        for (const auto& [name, bytes] : package_seeds()) testpkg::write_file((out / "packages" / name).string(), bytes);
        std::filesystem::create_directories(out / "scripts");
        for (const auto& [name, bytes] : script_seeds()) testpkg::write_file((out / "scripts" / name).string(), bytes);
        std::filesystem::create_directories(out / "logs");
        for (const auto& [name, bytes] : log_seeds()) testpkg::write_file((out / "logs" / name).string(), bytes);
        std::filesystem::create_directories(out / "streams");
        for (const auto& [name, bytes] : stream_seeds()) testpkg::write_file((out / "streams" / name).string(), bytes);
        std::filesystem::create_directories(out / "command_lines");
        for (const auto& [name, text] : command_line_seeds()) {
            testpkg::write_file((out / "command_lines" / name).string(), std::vector<uint8_t>(text.begin(), text.end()));
        }
    } catch (const std::exception& error) {
        std::cerr << "make-fuzz-seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
