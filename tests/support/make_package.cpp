// make-test-package: writes a setup package from a stub for end-to-end tests,
// optionally damaged.
//   make-test-package --stub STUB --out PACKAGE [--damage OFFSET]...   (negative: from the end)
//                     [--script-size N] [--variable NAME=VALUE]... [--record TYPE:TEXT]...
//                     [--script-of PACKAGE] [--group FOLDER [--folder DEPTH:NAME]... [--file DEPTH:NAME:TEXT]...]...
// --script-of ends the records given with the setup script of another
// package (one carrow-build wrote), so that entries the builder refuses to
// write can be run through a whole wizard.
#include <zlib.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "entry_area_writer.h"
#include "package_writer.h"

namespace {

constexpr int32_t kVariableRecord = 1;

testpkg::Bytes variable_record(const std::string& assignment) {
    auto equals = assignment.find('=');
    std::string name = assignment.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : assignment.substr(equals + 1);
    testpkg::Bytes payload(name.begin(), name.end());
    payload.push_back(0);
    payload.insert(payload.end(), value.begin(), value.end());
    payload.push_back(0);
    return testpkg::raw_record(kVariableRecord, payload);
}

// A record whose payload is one text, such as a launch entry ("13:program,...").
testpkg::Bytes text_record(const std::string& typed_text) {
    auto colon = typed_text.find(':');
    if (colon == std::string::npos) throw std::runtime_error("--record takes TYPE:TEXT");
    std::string text = typed_text.substr(colon + 1);
    testpkg::Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    return testpkg::raw_record(std::stoi(typed_text.substr(0, colon), nullptr, 0), payload);
}

// The script block: its inflated length, then a sync-flushed zlib stream.
testpkg::Bytes script_of(const std::string& path) {
    testpkg::Bytes package = testpkg::read_file(path);
    if (package.size() < format::kPackageHeaderSize) throw std::runtime_error(path + " is no package");
    uint32_t archive = format::read_u16le(&package[format::kArchiveOffsetField]);
    uint32_t block = archive + format::read_u32le(&package.at(archive + 4));
    testpkg::Bytes script(format::read_u32le(&package.at(block)));
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit failed");
    stream.next_in = &package.at(block + 4);
    stream.avail_in = uInt(package.size() - block - 4);
    stream.next_out = script.data();
    stream.avail_out = uInt(script.size());
    int result = inflate(&stream, Z_SYNC_FLUSH);
    inflateEnd(&stream);
    if ((result != Z_OK && result != Z_STREAM_END) || stream.avail_out) throw std::runtime_error(path + ": no script");
    return script;
}

// "DEPTH:NAME" or "DEPTH:NAME:TEXT"; the name holds no colon.
testpkg::EntryPlan entry_plan(const std::string& text, bool file) {
    auto first = text.find(':');
    auto second = file ? text.find(':', first + 1) : std::string::npos;
    if (first == std::string::npos || (file && second == std::string::npos)) {
        throw std::runtime_error("--folder takes DEPTH:NAME, --file DEPTH:NAME:TEXT");
    }
    uint32_t depth = uint32_t(std::stoul(text.substr(0, first)));
    std::string name = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (!file) return testpkg::folder_entry(name, depth);
    std::string content = text.substr(second + 1);
    return testpkg::file_entry(name, depth, testpkg::Bytes(content.begin(), content.end()));
}

int usage() {
    std::cerr << "usage: make-test-package --stub STUB --out PACKAGE [--damage OFFSET]... "
                 "[--script-size N] [--variable NAME=VALUE]... [--record TYPE:TEXT]... [--script-of PACKAGE] "
                 "[--group FOLDER [--folder DEPTH:NAME]... [--file DEPTH:NAME:TEXT]...]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stub_path, out_path;
    std::vector<long long> damaged;  // negative: counted from the end
    testpkg::PackagePlan plan;
    std::vector<std::string> text_records;
    std::string script_package;
    std::vector<testpkg::GroupPlan> groups;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i], value = argv[i + 1];
        bool entry = option == "--folder" || option == "--file";
        if (entry && groups.empty()) return usage();
        if (option == "--stub") stub_path = value;
        else if (option == "--script-of") script_package = value;
        else if (option == "--group") groups.push_back(testpkg::GroupPlan{value});
        else if (entry) groups.back().entries.push_back(entry_plan(value, option == "--file"));
        else if (option == "--out") out_path = value;
        else if (option == "--damage") damaged.push_back(std::stoll(value, nullptr, 0));
        else if (option == "--script-size") plan.script_size_field = uint32_t(std::stoul(value, nullptr, 0));
        else if (option == "--variable") plan.script = testpkg::concat({plan.script, variable_record(value)});
        else if (option == "--record") text_records.push_back(value);
        else return usage();
    }
    if (stub_path.empty() || out_path.empty() || argc % 2 == 0) return usage();
    try {
        plan.stub = testpkg::read_file(stub_path);
        for (const std::string& record : text_records) plan.script = testpkg::concat({plan.script, text_record(record)});
        plan.script = testpkg::concat(
            {plan.script, script_package.empty() ? testpkg::end_marker() : script_of(script_package)});
        plan.entries = testpkg::entry_area(groups);
        testpkg::Bytes package = testpkg::build_package(plan);
        for (long long offset : damaged) {
            testpkg::damage_byte(package, size_t(offset < 0 ? (long long)package.size() + offset : offset));
        }
        testpkg::write_file(out_path, package);
    } catch (const std::exception& error) {
        std::cerr << "make-test-package: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
