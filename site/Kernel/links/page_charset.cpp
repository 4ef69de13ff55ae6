/*
 * Picks the character set a page is read in and tracks the decoding buffers pushed on the page's
 * stream. BeginPageCharset starts from the Tessary component's character set, and SwitchCharset
 * follows a META content. TPageDecoding stacks TEncoderBuffer instances on one input.
 */
#include "site/Kernel/links/page_charset.h"

#include <string>

#include "editor/embedding/components/component.h"
#include "editor/model/fonts/script_system.h"
#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/stream.h"
#include "site/Kernel/brevane_component.h"

inline namespace brevane {

namespace {

// Codes 3 through 10 count as double-byte.
bool IsDoubleByteCode(int32_t code) { return code >= 3 && code <= 10; }

}  // namespace

int32_t BeginPageCharset() {
    int32_t code = CBrevaneComponent::EncodingModeOfScript(
        CharsetToScript(static_cast<int32_t>(CallComponent("Tessary", kTessaryCharset))));
    SetCurrentCharset(code);
    return code;
}

TCharsetSwitch SwitchCharset(const char* content) {
    std::string upper = content ? content : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // The name is read from "CHARSET" on, in the upper-cased copy. Without it, Shift JIS is chosen
    // under the Japanese script and Latin otherwise, with decoding begun only for Shift JIS.
    size_t at = upper.find("CHARSET");
    int32_t code = at == std::string::npos ? kNoCharset : GetCharsetFromName(upper.c_str() + at);
    int32_t old = GetCurrentCharset();
    TCharsetSwitch change{IsDoubleByteCode(old), 0, code};
    if (code == kNoCharset) {
        bool japanese = GetCurrentScript() == kJapaneseScript;
        change.code = japanese ? kShiftJISCharset : kLatinCharset;
        change.beginDecoding = japanese;
    } else {
        change.beginDecoding = IsDoubleByteCode(code);
    }
    SetCurrentCharset(change.code);
    return change;
}

void TPageDecoding::Begin(TInputStream* input, int32_t code) {
    // Switching streams first pops every buffer from the old one; fDepth counts the buffers
    // pushed, and End at depth 0 does nothing.
    if (fDepth > 0 && input != fInput)
        EndAll();
    fInput = input;
    fInput->PushBuffer(new TEncoderBuffer(code));
    ++fDepth;
}

void TPageDecoding::End() {
    if (fDepth == 0)
        return;
    delete fInput->PopBuffer();
    --fDepth;
}

void TPageDecoding::EndAll() {
    while (fDepth > 0)
        End();
}

}  // namespace brevane
