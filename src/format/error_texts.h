// Indices of the error group's texts (text group 0x70) that the stub shows.
// The setup script carries the texts; the builder supplies the English ones.
#pragma once

namespace format {

constexpr int kErrorNoRightsToOverwrite = 2;     // file
constexpr int kErrorOpenExistingFile = 5;        // file, system message
constexpr int kErrorNoRightsToCreateFile = 8;    // file, its folder
constexpr int kErrorCreateFile = 11;             // file, system message
constexpr int kErrorCreateTempFile = 13;         // file, system message
constexpr int kErrorDiskFull = 14;               // file
constexpr int kErrorWriteFile = 15;              // file, system message
constexpr int kErrorCreateFolder = 21;           // folder, system message
constexpr int kErrorCreateRegistryKey = 24;      // root and key, system message
constexpr int kErrorCreateRegistryValue = 25;    // value, root and key, system message
constexpr int kErrorCreateShortcut = 27;         // link
constexpr int kErrorRestartFailed = 29;
constexpr int kErrorCreateAssociation = 30;      // extension
constexpr int kErrorTargetDriveMissing = 31;
constexpr int kErrorNoRightsToAddFiles = 32;     // folder
constexpr int kErrorNoRightsToAddFolders = 33;   // folder
constexpr int kErrorTargetDriveDenied = 34;
constexpr int kErrorNoSubfolderRights = 35;      // requested folder, parent
constexpr int kErrorFolderAccessDenied = 36;     // requested folder, parent
constexpr int kErrorDriveAccessDenied = 37;      // requested folder, drive
constexpr int kErrorNoFolderRightsOnDrive = 38;  // requested folder, drive
constexpr int kErrorTargetDriveFull = 39;

}  // namespace format
