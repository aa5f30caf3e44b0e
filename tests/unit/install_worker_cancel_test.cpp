// Cancelling the install worker at each of its check points: whatever the
// installation had done by then is rolled back, and the prefix holds just
// what it held before.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "frame/registry.h"
#include "install_worker_host.h"

namespace {

using testpkg::GroupPlan;

// Runs the install worker on a package that leaves something in every phase, cancels it at a
// chosen point and checks that the rollback took everything away. The state of the disk and
// registry is turned into a flat list of text items, so two states can be compared as plain
// vectors. The listing helpers append to a list the caller owns, and the fixture's snapshot joins
// their output. Each test sets the package, the lists in g_state and the HostRecord hooks before
// run_worker, and reads the results before they are reset.
constexpr char kHexDigits[] = "0123456789abcdef";

// Two digits for each byte, high half first: the bytes 6b 00 become "6b00", and a size of 0 gives
// an empty text.
std::string hex_of(const BYTE* data, DWORD size) {
    std::string text;
    for (DWORD i = 0; i < size; ++i) {
        text += kHexDigits[data[i] >> 4];
        text += kHexDigits[data[i] & 15];
    }
    return text;
}

// Every folder and file under the folder, with its content.
void list_files(const std::string& folder, const std::string& label, std::vector<std::string>& items) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is not there adds no items and is no failure.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        // Following these two entries would list the same folders again without end.
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The folder gets an item of its own before its content, so even an empty folder left
            // behind makes two lists differ.
            items.push_back("folder " + label + name);
            list_files(path, label + name + "\\", items);
        } else {
            // With the content in the item, a file that was changed but kept its name also counts
            // as a difference.
            items.push_back("file " + label + name + " = " + read_file(path));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The key, its values and every subkey, as seen through one registry view.
void list_key(HKEY root, const std::string& path, REGSAM view, const std::string& label,
              std::vector<std::string>& items) {
    HKEY key = nullptr;
    // A missing key adds nothing, so an empty list means that no such key exists in this view.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
    items.push_back("key " + label);
    char name[256];
    BYTE data[512];
    for (DWORD i = 0;; ++i) {
        // Both sizes are in and out: the call replaces them with the lengths it found, so they
        // must be set to the full buffer again for each value.
        DWORD name_size = sizeof name;
        DWORD data_size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS) break;
        // The type number comes before the bytes: a REG_SZ value Kept holding "k" under the label
        // scratch reads "value scratch:Kept = 1:6b00".
        items.push_back("value " + label + ":" + name + " = " + std::to_string(type) + ":" + hex_of(data, data_size));
    }
    for (DWORD i = 0;; ++i) {
        DWORD name_size = sizeof name;
        if (RegEnumKeyExA(key, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // The subkey is opened again by its full path from the root, with the same view, so the
        // whole tree is read through one view.
        list_key(root, path + "\\" + name, view, label + "\\" + name, items);
    }
    RegCloseKey(key);
}

// The places where an association can land: the merged classes root as the
// program sees it, and both of its stores in both registry views.
void list_class(const std::string& name, std::vector<std::string>& items) {
    // The merged root shows the user's entry where both stores have one, which can hide the
    // machine's; listing each store as well brings such a key to light.
    const struct {
        HKEY root;
        const char* prefix;
        REGSAM view;
        const char* label;
    } places[] = {
        {HKEY_CLASSES_ROOT, "", 0, "HKCR"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\", KEY_WOW64_32KEY, "HKLM32"},
        {HKEY_LOCAL_MACHINE, "Software\\Classes\\", KEY_WOW64_64KEY, "HKLM64"},
        {HKEY_CURRENT_USER, "Software\\Classes\\", KEY_WOW64_32KEY, "HKCU32"},
        {HKEY_CURRENT_USER, "Software\\Classes\\", KEY_WOW64_64KEY, "HKCU64"},
    };
    for (const auto& place : places)
        list_key(place.root, place.prefix + name, place.view, std::string(place.label) + "\\" + name, items);
}

class WorkerCancelTest : public WorkerHost {
protected:
    void SetUp() override {
        WorkerHost::SetUp();
        // The process id keeps the names apart when several test processes share one registry: id
        // 1234 gives ".carrowcancel1234".
        std::string id = std::to_string(GetCurrentProcessId());
        extension = ".carrowcancel" + id;
        type_name = "CarrowCancel.Document" + id;
        // Class keys live outside the base folder and could remain from a run that never reached
        // TearDown.
        remove_classes();
        kept = base + "\\Kept";
        // Only a path so far: the shortcut phase has to create this folder, and the rollback has
        // to remove it.
        links = base + "\\Links";
        ASSERT_TRUE(CreateDirectoryA(kept.c_str(), nullptr));
        HANDLE file = CreateFileA((kept + "\\keep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, "kept", 4, &written, nullptr);
        CloseHandle(file);
    }
    void TearDown() override {
        remove_classes();
        WorkerHost::TearDown();
    }
    void remove_classes() {
        delete_registry_key(HKEY_CLASSES_ROOT, extension.c_str(), true);
        delete_registry_key(HKEY_CLASSES_ROOT, type_name.c_str(), true);
    }
    // Two file groups, the second into a folder that was there before, and
    // one item of every later phase.
    void use_full_package(const std::string& registry_key) {
        // b.txt goes into Docs. The second group needs a new folder Data inside Kept, so a
        // rollback must remove Data while Kept and keep.txt stay.
        use_package({GroupPlan{"%InstallPath%",
                               0,
                               0,
                               0,
                               {testpkg::file_entry("a.txt", 0, bytes_of("alpha")), testpkg::folder_entry("Docs", 0),
                                testpkg::file_entry("b.txt", 1, bytes_of("beta"), true)}},
                     GroupPlan{kept + "\\Data", 0, 0, 0, {testpkg::file_entry("c.txt", 0, bytes_of("gamma"), true)}}});
        strlist_append(g_state.shortcuts, ("0" + links + "\\App.lnk," + app + "\\a.txt").c_str());
        // Neither Sub nor Deep exists beforehand, so the rollback has two levels of keys to remove
        // below a key that must stay.
        strlist_append(g_state.registry_entries, ("1," + registry_key + "\\Sub\\Deep,Value,1,x").c_str());
        // No file group makes the Conf folder; it comes into being with the INI file.
        strlist_append(g_state.ini_entries, "%InstallPath%\\Conf\\app.ini,Main,Key,Value");
        strlist_append(g_state.associations, (extension + "," + type_name + ",text/plain,Cancel document,A tip," +
                                              "app.exe \"%1\",app.exe,1")
                                                 .c_str());
    }
    std::vector<std::string> snapshot(const std::string& registry_key) const {
        std::vector<std::string> items;
        // The base folder also holds package.exe, which use_full_package writes only after the
        // first snapshot; left in, it would make every later comparison fail.
        list_files(base, "", items);
        // The package is the test's own, written afresh for each run.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const std::string& item) { return item.rfind("file package.exe", 0) == 0; }),
                    items.end());
        list_key(HKEY_CURRENT_USER, registry_key, 0, "scratch", items);
        list_class(extension, items);
        list_class(type_name, items);
        return items;
    }

    std::string extension, type_name, kept, links;
};

// The quit is found at the check point after the step in which the user
// cancelled: inside the first group, between the groups, before each later
// phase and before the commit. The last log line shows how far it went.
TEST_F(WorkerCancelTest, EveryCheckPointRollsBackToThePrefixAsItWas) {
    ScratchRegistryKey scratch("CarrowWorkerCancel");
    // A value already in the key shows whether the rollback spares what it did not write. The size
    // 2 counts the terminating null.
    ASSERT_EQ(write_registry_value(HKEY_CURRENT_USER, scratch.path().c_str(), "Kept", REG_SZ, "k", 2), ERROR_SUCCESS);
    // Each case cancels either at a numbered position call or at an action text, with 0 or "" for
    // the one not used. An action text announces the phase about to start, so the last log line
    // belongs to the phase before it: at "Creating registry entries..." it is the shortcut's line.
    const struct {
        const char* when;
        int quit_at_position_call;
        const char* quit_at_action;
        std::string last_line;
    } cases[] = {
        {"inside the first group", 1, "", "b," + app + "\\a.txt"},
        {"after the first group", 3, "", "b," + app + "\\Docs\\b.txt"},
        {"after the second group", 0, "Creating Start menu shortcut...", "b," + kept + "\\Data\\c.txt"},
        {"after the shortcuts", 0, "Creating registry entries...", "h," + links + "\\App.lnk"},
        {"after the registry", 0, "Modifying INI files...", "c,1," + scratch.path() + "\\Sub\\Deep,Value"},
        {"after the INI entries", 0, "Creating associations...", "b," + app + "\\Conf\\app.ini"},
        {"before the commit", 0, "Finishing setup...", "e,0," + type_name + ",1"},
    };
    // Taken once for all fourteen runs, so anything one run leaves behind also shows in the runs
    // after it.
    const std::vector<std::string> before = snapshot(scratch.path());
    for (const auto& c : cases) {
        for (bool through_gate : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.when << (through_gate ? ", through the gate" : ", posted quit"));
            use_full_package(scratch.path());
            std::vector<std::string> at_cancel;
            HostRecord::at_cancel = [&] { at_cancel = snapshot(scratch.path()); };
            HostRecord::quit_at_position_call = c.quit_at_position_call;
            HostRecord::quit_at_action = c.quit_at_action;
            HostRecord::cancel_through_gate = through_gate;
            run_worker();

            // Without this, a run that stopped before installing anything would pass the rollback
            // check below.
            EXPECT_NE(at_cancel, before) << "nothing was installed when the user cancelled";
            EXPECT_EQ(snapshot(scratch.path()), before);
            // Must end the test here, since back() on an empty vector is undefined.
            ASSERT_FALSE(body_lines().empty());
            EXPECT_EQ(body_lines().back(), c.last_line);
            EXPECT_EQ(HostRecord::posted, (std::vector<Posted>{{kMessageCloseWizard, 0}}));
            EXPECT_FALSE(install_done());
            EXPECT_FALSE(exists(g_state.live_log_path));
            EXPECT_TRUE(shown().empty());
            reset_between_runs();
            // use_full_package appends to these lists, so they are emptied for the next run to
            // start with one item in each.
            strlist_clear(g_state.shortcuts);
            strlist_clear(g_state.registry_entries);
            strlist_clear(g_state.ini_entries);
            strlist_clear(g_state.associations);
        }
    }
}

// Written, then removed by the rollback: the association's keys are gone
// from the classes root and from both of its stores in either view.
TEST_F(WorkerCancelTest, AnAssociationRolledBackLeavesNoClassKeys) {
    ScratchRegistryKey scratch("CarrowWorkerClasses");
    std::vector<std::string> before;
    list_class(extension, before);
    list_class(type_name, before);
    // Keys present beforehand would make the final check for an empty list meaningless.
    ASSERT_TRUE(before.empty());
    use_full_package(scratch.path());
    std::vector<std::string> written;
    HostRecord::at_cancel = [&] {
        list_class(extension, written);
        list_class(type_name, written);
    };
    // The last action before the commit, when the associations are already written.
    HostRecord::quit_at_action = "Finishing setup...";
    run_worker();

    const std::string open_command = "HKCR\\" + type_name + "\\shell\\open\\command";
    // Proves that the keys did exist at the cancel, so the empty list at the end is the rollback's
    // work.
    EXPECT_NE(std::find(written.begin(), written.end(), "key HKCR\\" + extension), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), "key " + open_command), written.end());
    // A fresh list, because list_class only appends; a key left in any of the five places would
    // add an item.
    std::vector<std::string> after;
    list_class(extension, after);
    list_class(type_name, after);
    EXPECT_EQ(after, std::vector<std::string>{});
}

}  // namespace
