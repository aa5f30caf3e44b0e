/*
 * Checks which registry records with_uninstall_entry adds to a project and when it adds none or
 * refuses. Each project is parsed from TOML text over a small payload on disk, because the
 * estimated size comes from real files. added_records isolates the new records, and
 * unattended_records looks at the written script, so the silent removal is checked both in the
 * registry and in the script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project_reader.h"
#include "readers/script_records.h"
#include "script_writer.h"
#include "test_folder.h"
#include "uninstall_entry.h"

namespace {

// The start shared by the expected records, which read root, key, value name, type and data,
// separated by commas; the final comma lets a test append the value name directly.
const std::string kKey = "2,Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quiet,";

// The product lines must stand before the first [[registry]] header, since a TOML header ends the
// table above it. The project has one registry record of its own, and its payload is 1500 + 600 =
// 2100 bytes.
build::Project project_of(const TestFolder& folder, const std::string& product_lines) {
    folder.write("payload/a.bin", std::string(1500, 'a'));
    folder.write("payload/docs/b.bin", std::string(600, 'b'));
    const std::string text = "[product]\nname = \"Quiet\"\n" + product_lines +
                             "\n[[registry]]\nroot = \"HKCU\"\nkey = \"Software\\\\Quiet\"\nname = \"Own\"\n"
                             "data = \"1\"\n\n[[files]]\nsource = \"payload\"\n";
    return build::parse_project(text, folder.write("p.toml", text));
}

// The project's own records must come first and unchanged; what follows them is returned as the
// added part.
std::vector<std::string> added_records(const build::Project& project) {
    const build::Project complete = build::with_uninstall_entry(project);
    EXPECT_GE(complete.registry.size(), project.registry.size());
    EXPECT_TRUE(std::equal(project.registry.begin(), project.registry.end(), complete.registry.begin()));
    return {complete.registry.begin() + std::ptrdiff_t(project.registry.size()), complete.registry.end()};
}

// Reads the script back record by record until the reader reports something other than a record,
// and counts those of the unattended type.
int unattended_records(const build::Project& project) {
    const build::Bytes script = build::write_script(project);
    format::ByteCursor cursor = format::make_cursor(script.data(), script.size());
    ScriptRecord record;
    int count = 0;
    while (next_script_record(cursor, record) == ScriptStep::record) {
        count += record.type == int32_t(format::RecordType::unattended);
    }
    return count;
}

TEST(UninstallEntry, EveryKeyBecomesAValueUnderTheProductsUninstallKey) {
    TestFolder folder;
    const build::Project project = project_of(folder,
        "unattended = true\nversion = \"2.4.1\"\npublisher = \"Carrow Works\"\nurl = \"https://example.com\"\n"
        "support-url = \"https://example.com/help\"\ncontact = \"help@example.com\"\nicon = \"bin\\\\quiet.exe\"\n");
    // Vectors compare element by element, so this fixes the order of the records as well as their
    // content.
    const std::vector<std::string> expected = {
        kKey + "DisplayVersion,1,2.4.1",
        kKey + "Publisher,1,Carrow Works",
        kKey + "URLInfoAbout,1,https://example.com",
        kKey + "HelpLink,1,https://example.com/help",
        kKey + "Contact,1,help@example.com",
        kKey + "DisplayIcon,1,%InstallPath%\\bin\\quiet.exe",
        kKey + "InstallLocation,1,%InstallPath%",
        kKey + "InstallDate,1,%InstallDate%",
        kKey + "EstimatedSize,4,3",  // 2,100 bytes, rounded up to whole KiB
        kKey + "NoModify,4,1",
        kKey + "NoRepair,4,1",
        kKey + "QuietUninstallString,1,\"%InstallPath%\\%UninstallerFileName%\" /S",
    };
    EXPECT_EQ(added_records(project), expected);
    EXPECT_EQ(unattended_records(project), 1);
}

TEST(UninstallEntry, OnlyTheOptInAddsTheSilentRemoval) {
    TestFolder folder;
    const std::vector<std::string> added = added_records(project_of(folder, "version = \"1.0\"\n"));
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.front(), kKey + "DisplayVersion,1,1.0");
    // One key such as version brings the general values, but the silent command needs unattended
    // itself.
    for (const std::string& record : added) EXPECT_EQ(record.find("QuietUninstallString"), std::string::npos);
    EXPECT_EQ(unattended_records(project_of(folder, "version = \"1.0\"\n")), 0);
}

TEST(UninstallEntry, AProjectThatAsksForNoneKeepsTheValuesItAlwaysHad) {
    TestFolder folder;
    // With no descriptive key and no unattended flag, nothing at all is added, not even the
    // general values such as NoModify.
    EXPECT_TRUE(added_records(project_of(folder, "")).empty());
    // Without an uninstaller there is no entry to complete.
    EXPECT_TRUE(added_records(project_of(folder, "unattended = true\ncreate-uninstaller = false\n")).empty());
}

TEST(UninstallEntry, RefusesWhatTheRecordsCannotCarry) {
    TestFolder folder;
    // A comma in the publisher is already refused while parsing, because it would split the record
    // into one field too many.
    EXPECT_THROW(build::parse_project("[product]\nname = \"Q\"\npublisher = \"A, B\"\n", folder.path() / "p.toml"),
                 build::BuildError);
    // The version is needed here: without a key that asks for the entry, with_uninstall_entry
    // returns before it looks at the name.
    const std::string text = "[product]\nname = \"Quiet, Inc\"\nversion = \"1\"\n";
    EXPECT_THROW(build::with_uninstall_entry(build::parse_project(text, folder.write("p.toml", text))),
                 build::BuildError);
}

}  // namespace
