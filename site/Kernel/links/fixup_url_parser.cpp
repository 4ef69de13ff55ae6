/*
 * Rewrites a page file in place through the feedthrough copy, with the collector deciding each
 * link. Rewrite opens the file, begins the page character set's decoder and output encoder, and
 * parses inside RewriteFile, whose output stream receives every Write. FilterURL asks the
 * collector for a renamed anchor or a translated URL. TDeleteAnchorParser replaces Tag so that
 * link tags naming the target are dropped with their end tags and the PARAMs of a dropped APPLET,
 * while other tags are filtered as usual.
 */
#include "site/Kernel/links/fixup_url_parser.h"

#include <cstring>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/file_buffer.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/fonts/script_system.h"
#include "site/Kernel/file_replace.h"
#include "site/Kernel/links/link_tags.h"
#include "site/Kernel/tree/url_collector.h"

inline namespace brevane {

void TFixupURLParser::Rewrite() {
    // A copy: the collector's name lives in a buffer that the job's URL questions reuse.
    const std::string path = fCollector->GetFileName();
    TFeedthroughInput input(new TFileBuffer(path.c_str(), kFileRead, 0));
    // A file that cannot be opened throws before RewriteFile runs.
    if (int error = input.GetOpenError())
        throw static_cast<long>(error);
    int32_t code = BeginPageCharset();
    RewriteFile(path.c_str(), [&](TOutputStream& out) {
        // The output's encoders come off before the output closes, also when the copy fails.
        struct TOutputInUse {
            TFixupURLParser& parser;
            ~TOutputInUse() {
                // Every encoder pushed during this copy is popped, and fOutput is cleared so later
                // writes do nothing.
                while (parser.fEncoders > 0)
                    parser.EndEncoding();
                parser.fOutput = nullptr;
            }
        } inUse{*this};
        fOutput = &out;
        fEncoders = 0;
        // A non-Latin page gets a decoder on its input and an encoder on its output before any tag
        // is read.
        if (code != kLatinCharset) {
            GetDecoding().Begin(&input, code);
            BeginEncoding(code);
        }
        Parse(&input);
    });
}

const char* TFixupURLParser::FilterURL(char* value, const char* name, int tag) {
    fClean = CleanLinkText(value);
    const char* answer = IsAnchorAttribute(tag, name) ? fCollector->RenameAnchorName(fClean.c_str())
                                                      : fCollector->TranslateURL(fClean.c_str());
    // The collector answering the cleaned text itself means unchanged, so the original value is
    // answered and Filter keeps it.
    return answer == fClean.c_str() ? value : answer;
}

void TFixupURLParser::Write(const char* bytes, size_t length) {
    if (!fOutput || length == 0)
        return;
    // Otherwise the bytes become runes for the encoder buffer on top of the output.
    if (GetCurrentCharset() == kLatinCharset || fEncoders == 0) {
        fOutput->Write(bytes, int(length));
        return;
    }
    unsigned short* runes = SStringUtils::Strdup(bytes, length, 0);
    fOutput->Write(runes, 0);
    delete[] runes;
}

void TFixupURLParser::BeginEncoding(int32_t code) {
    if (!fOutput)
        return;
    fOutput->PushBuffer(new TEncoderBuffer(code));
    ++fEncoders;
}

void TFixupURLParser::EndEncoding() {
    if (!fOutput || fEncoders == 0)
        return;
    delete fOutput->PopBuffer();
    --fEncoders;
}

int TDeleteAnchorParser::IsTargetValue(const char* value) const {
    return value && fCollector->IsTarget(CleanLinkText(value).c_str());
}

void TDeleteAnchorParser::Tag(int16_t code, int isEnd, const char* name) {
    // The first end tag with the removed tag's code goes too; fHead and fAttributes are reset to
    // it because FindTag checks the read characters against them.
    if (isEnd && fRemoving && code == fRemoving) {
        fRemoving = 0;
        fHead = GetTagText();
        fAttributes = GetAttributeText();
        DropTag();
        return;
    }
    if (isEnd || code == kTagDOCTYPE || code == kTagNOEDIT || code == kTagSELECTION) {
        TFixupURLParser::Tag(code, isEnd, name);
        return;
    }
    BeginTag(code, name);
    // PARAMs inside a removed APPLET are dropped with it.
    if (code == kTagPARAM && fRemoving == kTagAPPLET) {
        DropTag();
        return;
    }
    if (code == kTagFRAME) {
        std::vector<TEdit> edits;
        if (const TAttributeSpan* src = FindAttribute("SRC"); src && IsTargetValue(src->value))
            RemoveAttribute(*src, edits);
        WriteEditedTag(std::move(edits));
        return;
    }
    std::string link;
    const TAttributeSpan* span = nullptr;
    if (IsHrefTag(code)) {
        span = FindAttribute("HREF");
    } else if (code == kTagEMBED || code == kTagIMG) {
        span = FindAttribute("SRC");
    } else if (code == kTagAPPLET) {
        if (const TAttributeSpan* classFile = FindAttribute("CODE")) {
            const TAttributeSpan* codebase = FindAttribute("CODEBASE");
            // An APPLET's link is CODE joined with CODEBASE, both as written.
            link = JoinAppletURL(codebase ? codebase->value : nullptr, classFile->value);
        }
    }
    if (span)
        link = span->value;
    // The text between the dropped tag and its end tag is still copied by the Text callback.
    if (!link.empty() && IsTargetValue(link.c_str())) {
        DropTag();
        fRemoving = code;
        return;
    }
    // Any other tag is filtered, so attributes naming the target go through FilterURL alone.
    WriteFilteredTag(code);
}

}  // namespace brevane
