#pragma once
// The platform's message box and the program's Yes/No dialog, shown modally over the program's
// windows. Texts are in the platform code page (Windows-1252), shown as its characters.

#include "platform/win32/input.h"
#include "platform/win32/types.h"

// Buttons, icons and the default button of a message box (MB_OK and the icons are in input.h).
#ifndef MB_OKCANCEL
#define MB_OKCANCEL 0x00000001u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_DEFBUTTON2 0x00000100u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#endif

#ifndef IDYES
#define IDYES 6
#define IDNO 7
#endif

// Shows the text in a box with the buttons and icon of type, under the program's title, until a
// button or Escape ends it (Escape counts as Cancel where there is one, else as the only button,
// and does nothing in a Yes/No box). Answers the ID of the button: IDOK, IDCANCEL, IDYES, IDNO.
// A process without an application gets one (EnsureGuiApplication).
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// The program's own Yes/No box (dialog template 2290): control 2341 shows the icon, 2342 the
// text. Its OK button is Yes; every other way of closing it is No.
class CYesNoDialog {
public:
    enum { IDD = 2290, IDC_ICON = 2341, IDC_TEXT = 2342 };
    // Group icons: 31235 for a stop, 2052 for every other severity.
    enum { kStopIcon = 31235, kQuestionIcon = 2052 };

    CYesNoDialog(const char* text, int severity);
    virtual ~CYesNoDialog();
    CYesNoDialog(const CYesNoDialog&) = delete;
    CYesNoDialog& operator=(const CYesNoDialog&) = delete;

    // Sets the icon and puts the text into control 2342.
    virtual BOOL OnInitDialog();
    // IDOK for Yes, IDCANCEL for No.
    int DoModal();
    UINT GetIconId() const { return fIconId; }

private:
    struct TWindow;
    TWindow* fWindow;
    const char* fText;
    UINT fIconId;
};
