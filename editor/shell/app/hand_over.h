#pragma once
// The single-instance hand-over: a second start hands its command line to the running copy and
// ends, and the running copy carries it out. A hand-over names only a file or a URL to open (or
// nothing: the running copy then only comes to the front); anything else in it is refused and
// never reaches any other command handling. One that arrives while a modal dialog is open waits
// for the dialog to close. The second start learns whether the running copy took the hand-over;
// when not, it opens the files itself.
//
// The hand-over is WM_COPYDATA to the main window of class "Tessary MainFrame": wParam 1, tag
// 0xF001F001, the text "_tessary_special_dde_[open("<path>")]" with its terminating zero.

#include "platform/mfc/instance_channel.h"
#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

extern const char kMainFrameClassName[];    // "Tessary MainFrame"
extern const char kFirstInstanceLockName[];  // "__tessary_firstinstance__"
extern const char kHandOverPrefix[];         // "_tessary_special_dde_"
enum : ULONG_PTR { kHandOverTag = 0xF001F001u };
enum : WPARAM { kHandOverWParam = 1 };

// The shell commands of a command line.
enum TShellCommand { kFileNew = 0, kFileOpen = 1, kFilePrint = 2, kFilePrintTo = 3, kFileDDE = 4, kFileNothing = 5 };

// What the running copy does with a hand-over; the application implements it.
class THandOverTarget {
public:
    virtual ~THandOverTarget() = default;
    // Opens the page (a full path) or the URL as a document; FALSE when it could not.
    virtual BOOL OpenDocumentFile(const char* pathOrURL) = 0;
    // Opens the folder as a site in the site window component ("Vandrel" command 1).
    virtual void OpenFolderAsSite(const char* folder) = 0;
    // Shows the main window and brings it to the front.
    virtual void BringToFront() = 0;
};

// Whether the command line names a folder to open as a site: the shell command is open and the
// path is a folder, or a link to one.
BOOL IsFolderArgument(int shellCommand, const char* path);
// Asks the site window component to open the folder (a link to one is followed) as a site:
// "Vandrel" command 1 with the folder and an empty text (CStrings) and -1. Answers the
// component's answer, 0 when it is missing.
intptr_t OpenFolderArgumentAsSite(const char* folder);

// The text of a hand-over for the path (NULL or "" for none).
CString MakeHandOverText(const char* path);
// The path or URL a hand-over text names, when it is one well-formed open command: the prefix
// (optional), "[open(\"", a full path or a URL of a known scheme (or nothing), "\")]" and
// nothing after; no control characters. FALSE for anything else.
BOOL ParseHandOverText(const char* text, CString& target);

// The running copy's handling of the message (the main frame's WM_COPYDATA): 1 when the
// hand-over was taken (carried out, or queued while a modal dialog is open), 0 when it was
// refused (wrong wParam or tag, data that is not one zero-terminated text, a text that is no
// well-formed open command). The target is carried out: a folder (or a link to one) opens as a
// site, anything else as a document.
LRESULT ReceiveHandOver(WPARAM wParam, const COPYDATASTRUCT* data, THandOverTarget& target);
// Listens for hand-overs of other starts for the target, which must outlive the listening.
BOOL StartHandOverListener(THandOverTarget& target);
void StopHandOverListener();

// Results of a hand-over from the second start.
enum THandOverResult {
    kHandOverTaken = 1,     // the running copy took it: this start ends
    kHandOverNotTaken = 0,  // no running copy, or it refused or did not answer: open it here
    kHandOverDeclined = -1  // the user declined to hand over another shell command: just end
};
// The second start's half: for new and open the command line goes without a question (a
// relative path made full against this start's folder); for any other shell command the user is
// asked (string 691, Yes/No/Cancel) and only Yes sends an empty open.
int HandOverCommandLine(int shellCommand, const char* fileName, DWORD timeoutMilliseconds = 10000);
