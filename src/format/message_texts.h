// Indices of the message group's texts (text group 0x60) that the stub shows.
// The setup script carries the texts; the builder supplies the English ones.
#pragma once

namespace format {

constexpr int kMessageFileInUse = 6;  // file

}  // namespace format
