/*
 * Builds alert text from plain text, a string resource or four joined pieces and hands it to
 * whichever callback SetAlertPresenter installed. The three SetAlertPresenter overloads keep at
 * most one of the two callbacks set, so the constructor takes either the answerer's return value
 * or, with only a presenter, a fixed answer chosen by kind.
 */
#include "editor/foundation/services/alert.h"

#include <string>

#include "editor/foundation/text/script_services.h"
#include "platform/win32/cstring.h"

namespace {

TAlertPresenter gPresenter = nullptr;
TAlertAnswerer gAnswerer = nullptr;

std::string ResourceText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
}

constexpr size_t kJoinedTextRoom = 255;

std::string JoinedText(const char* const (&texts)[4])
{
    std::string joined;
    for (const char* text : texts)
        if (text)
            joined += text;
    // Example: 254 single-byte characters followed by a lead byte would make the pair end at 256,
    // past the 255 room, so the loop stops and 254 bytes are kept.
    if (joined.size() <= kJoinedTextRoom)
        return joined;
    // Cut where a character ends: count the bytes of whole characters up to the room.
    size_t end = 0;
    for (size_t i = 0; i < kJoinedTextRoom;) {
        const bool pair = TScriptServices::Get().IsLeadByte(static_cast<unsigned char>(joined[i]), -1);
        const size_t next = i + (pair ? 2 : 1);
        if (next > kJoinedTextRoom)
            break;
        end = i = next;
    }
    return joined.substr(0, end);
}

bool Asks(int kind) { return kind >= TAlert::kOKCancelAlert && kind <= TAlert::kOKCancelSecondDefaultAlert; }

}  // namespace

TAlert::TAlert(const char* text, int severity, int kind, int wrap) : fAnswer(kNoAnswer) {
    // Null text is shown as empty, so the callbacks never receive null.
    if (!text)
        text = "";
    if (gAnswerer) {
        fAnswer = gAnswerer(text, severity, kind, wrap);
    } else if (gPresenter) {
        gPresenter(text, severity, kind, wrap);
        fAnswer = Asks(kind) ? kNoAnswer : kOK;
    }
}

TAlert::TAlert(unsigned id, int severity, int kind, int wrap)
    : TAlert(ResourceText(id).c_str(), severity, kind, wrap) {}

TAlert::TAlert(const char* text1, const char* text2, const char* text3, const char* text4, int severity, int kind,
               int wrap)
    : TAlert(JoinedText({text1, text2, text3, text4}).c_str(), severity, kind, wrap) {}

void SetAlertPresenter(TAlertPresenter presenter) {
    gPresenter = presenter;
    // Installing one kind of callback clears the other, so the constructor never sees both.
    gAnswerer = nullptr;
}

void SetAlertPresenter(TAlertAnswerer presenter) {
    gAnswerer = presenter;
    gPresenter = nullptr;
}

void SetAlertPresenter(std::nullptr_t) {
    gPresenter = nullptr;
    gAnswerer = nullptr;
}
