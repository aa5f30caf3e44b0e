// The dialog templates of the wizard, the uninstall window and the shared-file
// question. They are written as resource scripts (src/resources/dialogs.rc)
// but kept among the program's packed constant data, not in its resource
// section: the resource section stays unpacked for the system's readers
// (icons, manifest), and the templates would otherwise be a quarter of the
// program's file.
#pragma once
#include <windows.h>
#include <stdint.h>

struct DialogTemplateEntry {
    uint16_t id;
    uint32_t offset;  // into kDialogTemplateBytes
};

extern const unsigned char kDialogTemplateBytes[];
extern const DialogTemplateEntry kDialogTemplates[];
extern const int kDialogTemplateCount;

// The template with the resource id, or none.
const DLGTEMPLATE* dialog_template(uint32_t id);

// CreateDialogParamA and DialogBoxParamA over these templates: a missing
// template creates nothing (none, and -1).
HWND create_dialog(uint32_t id, HWND parent, DLGPROC procedure, LPARAM parameter);
INT_PTR show_dialog(uint32_t id, HWND owner, DLGPROC procedure, LPARAM parameter);
