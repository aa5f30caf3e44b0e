/*
 * Whether a file already on disk is replaced depends on an overwrite mode, a comparison rule and
 * the outcome of a time and a version comparison. The first tests check this decision and the
 * ordering of versions with plain numbers, without touching a file. The later ones read version
 * information from real files through query_file_version, whose high and low halves have the form
 * that compare_versions takes.
 */
#include "engine/file_versions.h"
#include "engine/overwrite_decision.h"

#include <fstream>

#include "engine_test_support.h"
#include "stub_fixture.h"

namespace {

using format::ComparisonRule;
using format::OverwriteMode;

// Both comparisons report a sign. In the table mode 1 passes on kNewer but not on kEqual, mode 2
// on kEqual but not on kOlder, and mode 3 on kOlder but not on kEqual.
constexpr int kOlder = -1;
constexpr int kEqual = 0;
constexpr int kNewer = 1;

TEST(OverwriteDecision, ModeAndRuleDecideFromTheTwoTests) {
    // The rule picks which sign the mode is applied to: 0 the time, 1 the version, 2 both. With
    // {1, 2, kEqual, kNewer, false} the existing file has no version, so the time alone counts,
    // and equal fails mode 1. With {9, 1, kNewer, kNewer, false} the unknown mode does not matter,
    // since rule 1 replaces an unversioned file without a test.
    const struct {
        uint32_t mode;
        uint32_t rule;
        int time;
        int version;
        bool existing_versioned;
        bool replaced;
    } cases[] = {
        // Times alone: the version never counts.
        {1, 0, kNewer, kOlder, true, true},
        {1, 0, kEqual, kNewer, true, false},
        {2, 0, kEqual, kOlder, true, true},
        {2, 0, kOlder, kNewer, true, false},
        {3, 0, kOlder, kNewer, true, true},
        {3, 0, kEqual, kOlder, true, false},
        // Versions, where the existing file has one; without, it is replaced.
        {1, 1, kOlder, kNewer, true, true},
        {1, 1, kNewer, kEqual, true, false},
        {1, 1, kOlder, kOlder, false, true},
        {2, 1, kOlder, kEqual, true, true},
        {2, 1, kNewer, kOlder, true, false},
        {3, 1, kNewer, kOlder, true, true},
        {3, 1, kOlder, kEqual, true, false},
        // Both, where the existing file has a version; the time alone without.
        {1, 2, kNewer, kNewer, true, true},
        {1, 2, kNewer, kEqual, true, false},
        {1, 2, kEqual, kNewer, true, false},
        {1, 2, kNewer, kOlder, false, true},
        {1, 2, kEqual, kNewer, false, false},
        {2, 2, kEqual, kEqual, true, true},
        {2, 2, kOlder, kNewer, true, false},
        {3, 2, kOlder, kOlder, true, true},
        {3, 2, kOlder, kNewer, true, false},
        // Always and never ignore the tests; another rule replaces.
        {0, 0, kOlder, kOlder, true, true},
        {4, 0, kNewer, kNewer, true, false},
        {4, 7, kNewer, kNewer, true, false},
        {1, 7, kOlder, kOlder, true, true},
        // A mode outside the format passes no test.
        {9, 0, kNewer, kNewer, true, false},
        {9, 1, kNewer, kNewer, false, true},
        {9, 7, kOlder, kOlder, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rule " << c.rule << " time " << c.time
                                        << " version " << c.version << " versioned " << c.existing_versioned);
        FileComparison comparison{c.time, c.version, c.existing_versioned};
        // The casts let numbers without an enumerator through, such as mode 9 or rule 7, as a
        // script could contain them.
        EXPECT_EQ(decide_replacement(OverwriteMode(c.mode), ComparisonRule(c.rule), comparison), c.replaced);
    }
}

TEST(OverwriteDecision, VersionsCompareHighHalvesFirstUnsigned) {
    // The larger high half wins although the other low half is the greatest possible. With equal
    // high halves 7 against 8 decides, and 0x80000000 must count as large, where a signed
    // comparison would take it for negative.
    EXPECT_EQ(compare_versions(0x00020005, 0, 0x00020004, 0xFFFFFFFF), 1);
    EXPECT_EQ(compare_versions(0x00020005, 7, 0x00020005, 8), -1);
    EXPECT_EQ(compare_versions(0x80000000, 0, 0x00000001, 0), 1);
    EXPECT_EQ(compare_versions(3, 4, 3, 4), 0);
}

class FileVersionTest : public StartedStubTest {};

TEST_F(FileVersionTest, ReadsTheLibrarysFixedVersion) {
    FileVersion version = query_file_version(wine_path(CARROW_VERSIONED_LIBRARY).c_str());
    EXPECT_TRUE(version.found);
    // Each half packs two 16-bit numbers, so 0x00020005 and 0x00000007 together are version
    // 2.5.0.7.
    EXPECT_EQ(version.high, 0x00020005u);
    EXPECT_EQ(version.low, 0x00000007u);
}

TEST_F(FileVersionTest, FilesWithoutVersionInformationHaveNone) {
    TempFile text("plain.txt");
    std::ofstream(text.path()) << "no resources here";
    // Nothing is written to this path, so the loop covers both a file without resources and one
    // that cannot be opened. Either way the halves must be zero and not left unset.
    TempFile missing("missing.dll");
    for (const std::string& path : {text.path(), missing.path()}) {
        SCOPED_TRACE(path);
        FileVersion version = query_file_version(path.c_str());
        EXPECT_FALSE(version.found);
        EXPECT_EQ(version.high, 0u);
        EXPECT_EQ(version.low, 0u);
    }
}

}  // namespace
