// Indices of the message group's texts (text group 0x60) that the stub shows.
// The setup script carries the texts; the builder supplies the English ones.
#pragma once

namespace format {

constexpr int kMessageConfirmExit = 0;
constexpr int kMessageRestartForConfiguration = 1;
constexpr int kMessageInvalidInstallPath = 2;
constexpr int kMessageRestartForFiles = 5;
constexpr int kMessageFileInUse = 6;  // file
constexpr int kMessageConfirmCancelInstall = 8;
constexpr int kMessageEndedWithErrors = 9;
constexpr int kMessageRestartReminder = 10;  // product name

}  // namespace format
