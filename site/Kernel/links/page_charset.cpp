#include "site/Kernel/links/page_charset.h"

#include <string>

#include "editor/embedding/components/component.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_parser.h"
#include "site/Kernel/brevane_component.h"

inline namespace brevane {

namespace {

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

void TPageDecoding::Begin(THTMLParser& parser, int32_t code) {
    parser.PushEncoding(code);
    ++fDepth;
}

void TPageDecoding::End(THTMLParser& parser) {
    if (fDepth == 0)
        return;
    parser.PopEncoding();
    --fDepth;
}

void TPageDecoding::EndAll(THTMLParser& parser) {
    while (fDepth > 0)
        End(parser);
}

}  // namespace brevane
