/*
 * Finds a dialog template by its id in the packed table and opens it as a modeless or modal dialog
 * owned by the program's module.
 */
#include "wizard/dialog_templates.h"

#include "frame/installer_state.h"

const DLGTEMPLATE* dialog_template(uint32_t id) {
    for (int i = 0; i < kDialogTemplateCount; ++i) {
        if (kDialogTemplates[i].id == id) {
            return reinterpret_cast<const DLGTEMPLATE*>(kDialogTemplateBytes + kDialogTemplates[i].offset);
        }
    }
    return nullptr;
}

HWND create_dialog(uint32_t id, HWND parent, DLGPROC procedure, LPARAM parameter) {
    const DLGTEMPLATE* found = dialog_template(id);
    return found ? CreateDialogIndirectParamA(g_state.module, found, parent, procedure, parameter) : nullptr;
}

INT_PTR show_dialog(uint32_t id, HWND owner, DLGPROC procedure, LPARAM parameter) {
    const DLGTEMPLATE* found = dialog_template(id);
    // DialogBoxIndirectParamA also returns -1 when it fails, so callers need only one test for
    // both cases.
    return found ? DialogBoxIndirectParamA(g_state.module, found, owner, procedure, parameter) : -1;
}
