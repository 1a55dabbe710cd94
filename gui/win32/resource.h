// Identifiers shared by QarnG.exe's resources, its window and the end-to-end
// test that drives the window from another process. Plain macros, because
// windres reads this file too.
#pragma once

#define IDI_QARNG 1
#define IDR_MM1 2

// Controls, by the names the window has always given them. Tab order follows
// the order of creation, not these numbers.
#define IDC_BTN1 101
#define IDC_EDT1 102
#define IDC_CBB1 103
#define IDC_CHK1 104
#define IDC_EDT2 105
#define IDC_LBL1 106
#define IDC_LBL2 107
#define IDC_TV1 108
#define IDC_LV1 109
#define IDC_STAT1 110
#define IDC_SPL1 111

// Menu entries.
#define IDM_EXECUTEORDER1 201
#define IDM_SAVESETTINGS1 202
#define IDM_LOADSETTINGS1 203
#define IDM_EXIT1 204
#define IDM_ADDTOFOLDERCONTEXTMENU1 205
#define IDM_ABOUT1 206
#define IDM_PREVIEWORDER1 207
#define IDM_UNDOLASTORDER1 208
#define IDM_KEEPAJOURNAL1 209

// The preview window's list and its line of counts; its Close button is
// IDCANCEL, which Esc presses too.
#define IDC_PREVIEW_COUNTS 301
#define IDC_PREVIEW_LIST 302

// The window class of TForm1, by which a test finds the window.
#define QARNG_WINDOW_CLASS L"Quarrin.TForm1"
// And the preview window's.
#define QARNG_PREVIEW_CLASS L"Quarrin.Preview"

// A property of the folder list (IDC_LV1) that is there while the list is
// still reading its folder, so that a program driving the window knows when
// the rows are all in.
#define QARNG_LIST_READING L"Quarrin.ListReading"
