// make-test-package: writes a setup package from a stub for end-to-end tests,
// optionally damaged.
//   make-test-package --stub STUB --out PACKAGE [--damage OFFSET]...   (negative: from the end)
//                     [--script-size N] [--variable NAME=VALUE]... [--record TYPE:TEXT]...
//                     [--script-of PACKAGE] [--group FOLDER [--folder DEPTH:NAME]... [--file DEPTH:NAME:TEXT]...]...
//   make-test-package --from PACKAGE --out PACKAGE --product-name NAME
// --script-of ends the records given with the setup script of another
// package (one carrow-build wrote), so that entries the builder refuses to
// write can be run through a whole wizard; --from writes such a package
// again with its product renamed (its stub stays the package's own), for
// names the builder refuses.
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "entry_area_writer.h"
#include "package_reader.h"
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

testpkg::Bytes script_of(const std::string& path) { return testpkg::read_package_plan(testpkg::read_file(path)).script; }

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
                 "[--group FOLDER [--folder DEPTH:NAME]... [--file DEPTH:NAME:TEXT]...]...\n"
                 "       make-test-package --from PACKAGE --out PACKAGE --product-name NAME\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string stub_path, out_path, from_path, product_name;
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
        else if (option == "--from") from_path = value;
        else if (option == "--product-name") product_name = value;
        else return usage();
    }
    if ((stub_path.empty() && from_path.empty()) || out_path.empty() || argc % 2 == 0) return usage();
    try {
        if (!from_path.empty()) {
            testpkg::PackagePlan renamed = testpkg::read_package_plan(testpkg::read_file(from_path));
            testpkg::rename_product(renamed.script, product_name);
            testpkg::write_file(out_path, testpkg::build_package(renamed));
            return 0;
        }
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
