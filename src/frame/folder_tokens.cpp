/*
 * Turns a table position into its token text, with null for positions outside the table.
 */
#include "frame/folder_tokens.h"

namespace {

// The order is bound to the header's index constants: "<Programs>" has to stay at 16 and "<Temp>"
// at 22, so a name inserted earlier shifts them.
const char* const kFolderTokenNames[kFolderTokenCount] = {
    "<AppData>",
    "<CommonDesktop>",
    "<CommonFavorites>",
    "<CommonFiles>",
    "<CommonPrograms>",
    "<CommonStartMenu>",
    "<CommonStartup>",
    "<CommonTemplates>",
    "<Desktop>",
    "<IE>",
    "<Favorites>",
    "<Fonts>",
    "<MSAccess>",
    "<NetHood>",
    "<Documents>",
    "<ProgramFiles>",
    "<Programs>",
    "<QuickLaunch>",
    "<SentTo>",
    "<StartMenu>",
    "<StartUp>",
    "<System>",
    "<Temp>",
    "<Template>",
    "<Windows>",
};

}  // namespace

const char* folder_token(int index) {
    if (index < 0 || index >= kFolderTokenCount) return nullptr;
    return kFolderTokenNames[index];
}
