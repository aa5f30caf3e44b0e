// The ids of the dialogs' controls, named once for the dialog scripts, the
// program and the tests. They are macros because the resource compiler reads
// this file too, through the C preprocessor, and knows no constants.
#pragma once

// Every page and the uninstall window: the title, then text slots that take
// the page's texts in order.
#define kControlTitle 1001
#define kControlDescription 1002
#define kControlNote 1003
#define kControlText4 1004
#define kControlText5 1005
#define kControlText6 1006
// The line under the header band.
#define kControlHeaderSeparator 1027

// The wizard frame.
#define kControlFrameBranding 1001
#define kControlFrameWebAddress 1002
#define kControlFrameSeparator 1003
#define kControlBack 1010
#define kControlNext 1011
#define kControlCancel 1012

// The language page.
#define kControlLanguages 1021
// The licence and readme pages.
#define kControlRichText 1017

// The destination folder page.
#define kControlFolderLabel 1003
#define kControlFreeSpaceLabel 1006
#define kControlRequiredSpace 1007
#define kControlFreeSpace 1008
#define kControlBrowse 1013
#define kControlFolderEdit 1018

// The shortcuts folder page.
#define kControlGroupBox 1003
#define kControlDesktopBox 1004
#define kControlQuickLaunchBox 1005
#define kControlGroupEdit 1018
#define kControlGroupList 1019
#define kControlGroupCombo 1021

// The installing page (and the uninstall window's bar).
#define kControlActionLine 1004
#define kControlCurrentItem 1005
#define kControlProgressBar 1023

// The finish page.
#define kControlResultText 1003
#define kControlFinishItem1 1004
#define kControlFinishItem2 1005
#define kControlRestartNow 1006
#define kControlErrorNote 1007
#define kControlRestartNote 1008

// The uninstall window and its leftover view.
#define kControlRemovalMessage 1002
#define kControlStatusLine 1003
#define kControlFileLine 1004
#define kControlBranding 1005
#define kControlWebAddress 1006
#define kControlLeftoverText 1007
#define kControlSelectAll 1010
#define kControlDelete 1011
#define kControlLeftoverTree 1026

// The shared-file question (Yes and No are IDOK and IDCANCEL).
#define kControlQuestionText 1001
#define kControlQuestionIcon 1002
#define kControlYesToAll 1011
