// A package around an entry area, opened for the walk as the install worker
// opens its mapping: the view is the whole package.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "entry_area_writer.h"
#include "readers/archive_walk.h"
#include "readers/package_layout.h"

class ArchivePackage {
public:
    static constexpr uint32_t kStubSize = 256;

    explicit ArchivePackage(const std::vector<testpkg::GroupPlan>& groups)
        : ArchivePackage(testpkg::entry_area(groups)) {}
    explicit ArchivePackage(const testpkg::Bytes& entries) {
        testpkg::PackagePlan plan;
        plan.stub = testpkg::stand_in_stub(kStubSize);
        plan.entries = entries;
        plan.script = testpkg::end_marker();
        bytes = testpkg::build_package(plan);
        header = parse_archive_header(bytes.data() + kStubSize);
        opened = open_entry_area(bytes.data(), bytes.size(), kStubSize, header, area);
    }
    ArchivePackage(const ArchivePackage&) = delete;
    ArchivePackage& operator=(const ArchivePackage&) = delete;

    // Position in the view of an offset from the archive start.
    uint32_t at(uint32_t offset) const { return kStubSize + offset; }

    testpkg::Bytes bytes;
    format::ArchiveHeader header{};
    EntryArea area{};
    bool opened = false;
};
