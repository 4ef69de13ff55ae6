/*
 * Carries a second start's command line to the running copy as a WM_COPYDATA text and carries it
 * out there. HandOverCommandLine builds the text with MakeHandOverText, checks it with
 * ParseHandOverText and sends a heap copy. On the receiving side, the listener from
 * StartHandOverListener reads its target through gListeningTarget and routes each message to
 * ReceiveHandOver. ReceiveHandOver checks the data and the text, then has CarryOut run at once or
 * when the open modal dialog ends. CarryOut brings the window to the front and opens the target as
 * a folder site or a document.
 */
#include "editor/shell/app/hand_over.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/foundation/services/alert.h"
#include "editor/foundation/services/component_call.h"
#include "platform/mfc/modal_state.h"
#include "platform/win32/resources.h"

const char kMainFrameClassName[] = "Tessary MainFrame";
const char kFirstInstanceLockName[] = "__tessary_firstinstance__";
const char kHandOverPrefix[] = "_tessary_special_dde_";

namespace {

const char kOpenStart[] = "[open(\"";
const char kOpenEnd[] = "\")]";
constexpr unsigned kOtherCommandQuestion = 691;

// The schemes a hand-over may name besides a full path.
const char* const kURLSchemes[] = {"http://", "https://", "ftp://", "file://"};

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; }

bool IsURL(const std::string& target)
{
    std::string lower = target.substr(0, 8);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (const char* scheme : kURLSchemes)
        if (StartsWith(lower, scheme) && target.size() > std::strlen(scheme))
            return true;
    return false;
}

void CarryOut(const std::string& target, THandOverTarget& handler)
{
    handler.BringToFront();
    // An empty target only brings the window to the front.
    if (target.empty())
        return;
    std::error_code ignored;
    // A link to a folder counts as the folder.
    if (!IsURL(target) && std::filesystem::is_directory(target, ignored))
        handler.OpenFolderAsSite(std::filesystem::canonical(target, ignored).c_str());
    else
        handler.OpenDocumentFile(target.c_str());
}

THandOverTarget* gListeningTarget = nullptr;

enum { kOpenSiteCommand = 1 };

}  // namespace

BOOL IsFolderArgument(int shellCommand, const char* path)
{
    std::error_code ignored;
    // Needs the open command and a non-empty path.
    return shellCommand == kFileOpen && path && *path && std::filesystem::is_directory(path, ignored);
}

intptr_t OpenFolderArgumentAsSite(const char* folder)
{
    std::error_code ignored;
    const std::filesystem::path real = std::filesystem::canonical(folder ? folder : "", ignored);
    // When canonical yields nothing, the folder text is used as given.
    CString path = real.empty() ? CString(folder ? folder : "") : CString(real.c_str());
    CString empty;
    // The CStrings go by address as intptr_t and live until the synchronous call returns.
    return CallComponent("Vandrel", kOpenSiteCommand, reinterpret_cast<intptr_t>(&path), reinterpret_cast<intptr_t>(&empty),
                         -1);
}

CString MakeHandOverText(const char* path)
{
    // A null path gives the empty open command, the prefix followed by [open("")].
    return CString(kHandOverPrefix) + kOpenStart + (path ? path : "") + kOpenEnd;
}

BOOL ParseHandOverText(const char* text, CString& target)
{
    target.Empty();
    if (!text)
        return FALSE;
    std::string command = text;
    if (StartsWith(command, kHandOverPrefix))
        command.erase(0, std::strlen(kHandOverPrefix));
    const size_t startSize = std::strlen(kOpenStart), endSize = std::strlen(kOpenEnd);
    // The length check comes first so the ending comparison cannot start before the text. The
    // shortest command, [open("")], has 10 characters.
    if (command.size() < startSize + endSize || !StartsWith(command, kOpenStart) ||
        command.compare(command.size() - endSize, endSize, kOpenEnd) != 0)
        return FALSE;
    const std::string named = command.substr(startSize, command.size() - startSize - endSize);
    // Bytes are read unsigned, so bytes from 0x80 up pass. A quote is refused, so the closing
    // marker cannot appear inside the name.
    for (unsigned char c : named)
        if (c < 0x20 || c == 0x7F || c == '"')
            return FALSE;
    // Empty is allowed (front only); otherwise the name must be an absolute path or a URL of a
    // known scheme.
    if (!named.empty() && named[0] != '/' && !IsURL(named))
        return FALSE;
    target = named.c_str();
    return TRUE;
}

LRESULT ReceiveHandOver(WPARAM wParam, const COPYDATASTRUCT* data, THandOverTarget& target)
{
    if (!data || wParam != kHandOverWParam || data->dwData != kHandOverTag || !data->lpData || data->cbData == 0)
        return FALSE;
    // One text ending at its terminating zero, the last byte sent.
    const char* text = static_cast<const char*>(data->lpData);
    // The first zero must be the last byte sent; an earlier zero, or none at all, refuses the
    // message.
    if (std::memchr(text, '\0', data->cbData) != text + data->cbData - 1)
        return FALSE;
    CString named;
    if (!ParseHandOverText(text, named))
        return FALSE;
    const std::string path = named.GetString();
    if (AfxIsModalRunning()) {
        THandOverTarget* handler = &target;
        // The path is captured by value because the message data is gone by the time the dialog
        // ends. The target is captured by pointer, so it must outlive the queued call.
        AfxCallWhenModalEnds([path, handler] { CarryOut(path, *handler); });
    } else {
        CarryOut(path, target);
    }
    return TRUE;
}

BOOL StartHandOverListener(THandOverTarget& target)
{
    gListeningTarget = &target;
    return AfxListenForCopyData(kMainFrameClassName, [](WPARAM wParam, const COPYDATASTRUCT& data) -> LRESULT {
        // The lambda captures nothing and reads the global, so after StopHandOverListener it
        // refuses.
        return gListeningTarget ? ReceiveHandOver(wParam, &data, *gListeningTarget) : FALSE;
    });
}

void StopHandOverListener()
{
    AfxStopListeningForCopyData(kMainFrameClassName);
    gListeningTarget = nullptr;
}

int HandOverCommandLine(int shellCommand, const char* fileName, DWORD timeoutMilliseconds)
{
    std::string path;
    if (shellCommand == kFileOpen && fileName && *fileName) {
        path = fileName;
        std::error_code ignored;
        // A relative path is made full against the current folder; URLs and full paths are kept as
        // they are.
        if (!IsURL(path) && path[0] != '/')
            path = std::filesystem::absolute(path, ignored).lexically_normal().string();
    } else if (shellCommand != kFileNew && shellCommand != kFileNothing && shellCommand != kFileOpen) {
        CString number;
        number.Format("%d", shellCommand);
        CString question;
        question.LoadString(kOtherCommandQuestion);
        const int at = question.Find("%1");
        if (at >= 0)
            question = question.Left(at) + number + question.Mid(at + 2);
        // Only Yes goes on, and path is still empty, so an empty open is sent.
        if (TAlert(question, 1, TAlert::kYesNoCancelAlert, 1).GetAnswer() != TAlert::kYes)
            return kHandOverDeclined;
    }
    const CString text = MakeHandOverText(path.c_str());
    CString check;
    // A name the receiver would refuse, such as one with a quote or a control character, is never
    // sent.
    if (!ParseHandOverText(text, check))
        return kHandOverNotTaken;  // a name no hand-over can carry: this start opens it
    // A heap copy of its own, alive for the whole of the synchronous send.
    std::unique_ptr<char[]> copy(new char[size_t(text.GetLength()) + 1]);
    std::memcpy(copy.get(), text.GetString(), size_t(text.GetLength()) + 1);
    // The size counts the terminating zero, which ReceiveHandOver requires to be the last byte.
    const COPYDATASTRUCT data = {kHandOverTag, DWORD(text.GetLength() + 1), copy.get()};
    LRESULT answer = 0;
    if (!AfxSendCopyData(kMainFrameClassName, kHandOverWParam, data, &answer, timeoutMilliseconds))
        return kHandOverNotTaken;
    // The receiver's LRESULT: nonzero means it took the hand-over.
    return answer ? kHandOverTaken : kHandOverNotTaken;
}
