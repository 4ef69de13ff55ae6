/*
 * Builds the HEAD of a page from parser events and writes it back. The page parser calls StartTag,
 * EndTag, Text and UnknownTag while this head is its current context. Title, NOEDIT and STYLE
 * items become the current context until their end tag arrives. Every kept item goes through
 * AddItem into fItems in reading order. Write emits a generator META, a charset META when needed,
 * BASE, then the items. While the head is implicit, anything that is not head markup goes to the
 * parent, and a charset META switches the parser's encoding and re-decodes items already read.
 */
#include "editor/model/contexts/head_context.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url.h"
#include "editor/model/contexts/raw_block_context.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/text/cheap_text.h"

namespace {

// Called by SwitchCharset with a META's charset text when the name is unknown. It is set through
// SetCharsetAlert, and null means no call.
TCharsetAlert gCharsetAlert = nullptr;

// The first n characters of the attribute's text, upper-cased, are word.
bool StartsWithWord(const TAttribute* attribute, const char* word) {
    if (!attribute)
        return false;
    // Only strlen(word) characters are compared, case-insensitively, so both "generator" and
    // "Generator-X" match "GENERATOR". A null copy gives false.
    char* text = SStringUtils::strdup(attribute->GetText(), 0);
    bool match = text && strncasecmp(text, word, strlen(word)) == 0;
    delete[] text;
    return match;
}

// "CHARSET" and the upper-cased name a META gives, from its HTTP-EQUIV Content-Type or its
// CHARSET attribute; empty when it names none.
std::string NamedCharset(const TAttributeBundle* bundle, TPageParser* parser) {
    // In the Content-Type form, the CONTENT text is upper-cased and everything from CHARSET to its
    // end is returned, so "text/html; charset=euc-jp" gives "CHARSET=EUC-JP". A CONTENT without
    // CHARSET gives empty.
    if (StartsWithWord(bundle->GetAttribute(kAttrHTTP_EQUIV), "CONTENT-TYPE")) {
        const TAttribute* content = bundle->GetAttribute(kAttrCONTENT);
        char* text = content ? SStringUtils::strdup(content->GetText(), 0) : nullptr;
        std::string named;
        if (text) {
            SStringUtils::UpperCase(text);
            if (const char* charset = strstr(text, "CHARSET"))
                named = charset;
        }
        delete[] text;
        return named;
    }
    // Otherwise the CHARSET attribute is read from the parser, not the bundle, and given the same
    // "CHARSET=" prefix, so both forms reach SwitchCharset in one shape.
    const char* value = parser->GetAttributeValue("CHARSET");
    if (!value)
        return "";
    std::string named = std::string("CHARSET=") + value;
    SStringUtils::UpperCase(named.data());
    return named;
}

// SwitchCharset pushes and pops a parser encoding only for charsets in this range.
bool IsDecodedCharset(int32_t charset) { return charset >= 3 && charset <= 11; }

}  // namespace

// Returns the alert that was installed, so a caller can restore it.
TCharsetAlert SetCharsetAlert(TCharsetAlert alert) {
    TCharsetAlert previous = gCharsetAlert;
    gCharsetAlert = alert;
    return previous;
}

// The head starts implicit; until SetExplicit it passes anything but head markup to its parent.
THeadContext::THeadContext(TContext* parent)
    : TContext(parent), fItems(0, 1), fTitle(nullptr), fOpenScript(nullptr), fBaseTarget(nullptr),
      fImplicit(1) {}

// The head owns fBaseTarget. fTitle and fOpenScript also stand in fItems and are not deleted here.
THeadContext::~THeadContext() { delete fBaseTarget; }

// fItems keeps head items in reading order for Write. A null child goes to the base but is not
// listed.
void THeadContext::AddChild(TContext* child) {
    TContext::AddChild(child);
    if (child)
        fItems.Add(child);
}

// Removes only the first matching entry, matching the one entry AddChild makes.
void THeadContext::RemoveChild(TContext* child) {
    TContext::RemoveChild(child);
    for (int i = 0; i < fItems.GetCount(); i++)
        if (fItems.ElementAt(i) == child) {
            fItems.RemoveAt(i);
            break;
        }
}

// index is expected to be below CountItems().
TStringContext* THeadContext::GetItem(int index) {
    return static_cast<TStringContext*>(fItems.ElementAt(index));
}

void THeadContext::AddItem(TStringContext* item) {
    // The title holds text as it reads, which is escaped once when written; the other items hold
    // markup as the page wrote it.
    if (item->GetTag() != kTitleTag)
        item->SetFlags(item->GetFlags() | kVerbatimFlag);
    AddChild(item);
}

// Resets all per-page state so the head can read another page. The item list is emptied through
// FreeAll, the base target is deleted, and the head is implicit again.
void THeadContext::Begin() {
    TContext::Begin();
    fTitle = fOpenScript = nullptr;
    fImplicit = 1;
    fItems.FreeAll();
    SetBaseTarget(nullptr);
    fBaseURL = TURLHandle();
    fBaseHrefAsRead.clear();
}

// Head tags return 1. Tags passed on return what the receiving context returns.
int THeadContext::StartTag(int16_t code) {
    TPageParser* parser = GetParser();
    if (!parser)
        return 1;
    switch (code) {
    // Comments become verbatim items, written back as read.
    case kCommentTag: AddItem(new TStringContext(kCommentTag, parser->GetCommentText())); return 1;
    case kBaseTag: {
        TAttributeBundle bundle;
        parser->GetAttributes(&bundle);
        // The HREF text is kept as read so Write can repeat it unchanged. A BASE without a text
        // HREF leaves the earlier base in place.
        if (TAttribute* href = bundle.GetAttribute(kAttrHREF); href && href->IsText()) {
            char* text = SStringUtils::strdup(href->GetText(), 0);
            fBaseURL = TURLHandle(text, nullptr);
            fBaseHrefAsRead = text ? text : "";
            delete[] text;
        }
        // Remove detaches TARGET from the local bundle before that bundle is destroyed, and
        // SetBaseTarget takes it and deletes any earlier target.
        if (TAttribute* target = bundle.GetAttribute(kAttrTARGET); target && target->IsText())
            SetBaseTarget(bundle.Remove(target));
        return 1;
    }
    case kIsIndexTag:
    case kLinkTag:
    case kMetaTag:
    case kNextIdTag: {
        auto* bundle = new TAttributeBundle;
        parser->GetAttributes(bundle);
        // A GENERATOR META is dropped because Write emits its own. A charset META is applied, then
        // dropped when Write will emit a charset META itself; it is kept as an item only for
        // single-byte Latin pages.
        if (code == kMetaTag) {
            // A META with NAME is never treated as a charset META, even if it also has HTTP-EQUIV.
            if (TAttribute* name = bundle->GetAttribute(kAttrNAME)) {
                if (StartsWithWord(name, "GENERATOR")) {
                    delete bundle;
                    return 1;
                }
            } else if (std::string named = NamedCharset(bundle, parser); !named.empty()) {
                SwitchCharset(named.c_str());
                // The writer names a charset other than Latin in a META of its own.
                if (IsDoubleByteScript() || GetCurrentCharset() != kLatinCharset) {
                    delete bundle;
                    return 1;
                }
            }
        }
        // The item takes the bundle. Each path that does not add it deletes it.
        AddItem(new TStringContext(code, bundle, 0));
        return 1;
    }
    case kScriptTag:
        // fOpenScript stays set until EndTag(kScriptTag) flushes it and makes the head current
        // again.
        fOpenScript = TStringContext::NewScript(parser);
        AddItem(fOpenScript);
        fOpenScript->ReadScriptText(parser);
        return 1;
    case kTitleTag:
        // The title becomes the parser's current context. EndTag(kTitleTag) flushes it and returns
        // control here only while it is still current.
        fTitle = new TStringContext(kTitleTag, 1);
        AddItem(fTitle);
        parser->SetCurrentContext(fTitle);
        fTitle->Begin();
        return 1;
    case kBodyTag:
        // BODY ends the head first. If that moved the parser to another context, BODY is handed to
        // it; otherwise it is ignored here.
        EndTag(kHeadTag);
        return parser->GetCurrentContext() != this ? parser->GetCurrentContext()->StartTag(code) : 1;
    case kNoEditTag: {
        // A NOEDIT block gathers its content in one item. EndTag ends it while it is current.
        auto* item = new TStringContext(kNoEditTag, 0);
        AddItem(item);
        parser->SetCurrentContext(item);
        item->Begin();
        return 1;
    }
    default:
        // An implicit head ends at the first tag that belongs in no head: the parent becomes
        // current and receives the tag. An explicit head keeps the tag as an unknown item instead.
        if (fImplicit) {
            parser->SetCurrentContext(fParent);
            return fParent ? fParent->StartTag(code) : 1;
        }
        UnknownTag(0, parser->GetTagName(), parser->GetAttributeText());
        return 1;
    }
}

// Each handled branch makes the head current again. Any other end tag goes to the parent.
int THeadContext::EndTag(int16_t code) {
    TPageParser* parser = GetParser();
    TContext* current = parser ? parser->GetCurrentContext() : nullptr;
    if (code == kScriptTag && fOpenScript) {
        fOpenScript->Flush();
        parser->SetQuoteAwareText(0);
        parser->SetCurrentContext(this);
        fOpenScript = nullptr;
        return 1;
    }
    // A current NOEDIT block ends at its own end tag or at </SCRIPT>.
    if ((code == kNoEditTag || code == kScriptTag) && current && current != this &&
        current->GetTag() == kNoEditTag) {
        current->Flush();
        parser->SetCurrentContext(this);
        return 1;
    }
    // Handled only while the title is current, so a second </TITLE> goes to the parent.
    if (code == kTitleTag && fTitle && current == fTitle) {
        fTitle->Flush();
        parser->SetCurrentContext(this);
        return 1;
    }
    return fParent ? fParent->EndTag(code) : 1;
}

// A lone space between head tags is dropped. An implicit head passes other text to its parent.
void THeadContext::Text(const char* text) {
    if (!text || strcmp(text, " ") == 0)
        return;
    if (fImplicit) {
        if (fParent)
            fParent->Text(text);
        return;
    }
    // In an explicit head, stray text is kept as a plain-text item.
    AddItem(new TStringContext(kPlainTextCode, text));
}

void THeadContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (fImplicit) {
        if (fParent)
            fParent->UnknownTag(isEnd, name, attributeText);
        return;
    }
    TPageParser* parser = GetParser();
    // The tag name is compared case-insensitively, so both style and STYLE start a raw block.
    if (!isEnd && parser && name && strcasecmp(name, "STYLE") == 0) {
        // Style sheet text is kept as written up to its end tag, as one item.
        auto* style = new TRawBlockContext(nullptr, kPlainTextCode, name, attributeText);
        AddItem(style);
        parser->SetCurrentContext(style);
        style->Begin();
        return;
    }
    // Any other unknown tag becomes its own item holding the tag as written.
    auto* item = new TStringContext(kPlainTextCode, "");
    item->UnknownTag(isEnd, name, attributeText);
    AddItem(item);
}

// The encoding pushed for the previous charset is popped before a new one is pushed, so pushes do
// not pile up across several charset METAs.
void THeadContext::SwitchCharset(const char* charsetText) {
    TPageParser* parser = GetParser();
    int32_t before = GetCurrentCharset();
    int32_t named = GetCharsetFromName(charsetText);
    // In a double-byte language, JIS and EUC-JP are read through Shift-JIS and only the listed
    // multibyte sets are pushed. Otherwise only charsets in the decoded range are pushed.
    int encoding = IsDoubleByteLanguage();
    // An unknown name raises the alert with the full text and falls back to the preference's
    // default charset. No items are re-decoded on this path.
    if (named == kNoCharset) {
        if (gCharsetAlert)
            gCharsetAlert(charsetText);
        int32_t fallback = TPreferences::GetDefaultCharset(0);
        SetCurrentCharset(fallback);
        if (!encoding && parser) {
            if (IsDecodedCharset(before))
                parser->PopEncoding();
            if (IsDecodedCharset(fallback))
                parser->PushEncoding(fallback);
        }
        return;
    }
    // kNoCharset means nothing was pushed, which also skips the re-decoding below.
    int32_t pushed = kNoCharset;
    if (parser) {
        if (IsDecodedCharset(before))
            parser->PopEncoding();
        if (encoding) {
            if (named == kJISCharset || named == kEUCJPCharset)
                pushed = kShiftJISCharset;
            else if (named == kShiftJISCharset || named == kEUCKRCharset || named == kBig5Charset ||
                     named == kGB2312Charset || named == kUTF8Charset)
                pushed = named;
        } else if (IsDecodedCharset(named)) {
            pushed = named;
        }
        if (pushed != kNoCharset)
            parser->PushEncoding(pushed);
    }
    // For example, a Latin page that names EUC-JP in a double-byte language pushes Shift-JIS, and
    // each item already read, such as the title, is re-decoded as Shift-JIS.
    SetCurrentCharset(named);
    // What the head read before the META (a title, a LINK's title) was read byte by byte.
    if (pushed != kNoCharset && before == kLatinCharset)
        for (int i = 0; i < fItems.GetCount(); i++)
            GetItem(i)->RedecodeBytes(pushed);
}

unsigned short* THeadContext::GetTitleText() const { return fTitle ? fTitle->GetText() : nullptr; }

// An existing title is cleared with Begin and refilled. A missing one is added as the last item,
// and null text leaves it empty.
void THeadContext::SetTitle(const unsigned short* text) {
    if (!fTitle) {
        fTitle = new TStringContext(kTitleTag, 1);
        AddItem(fTitle);
    } else {
        fTitle->Begin();
    }
    if (text) {
        // The 16-bit text is narrowed and fed through the same Text path the parser uses. The
        // narrow copy is released with free.
        TCheapText wide(text, long(SStringUtils::Strlen(text)));
        char* narrow = wide.CopyNarrowText(0, wide.GetLength() - 1, 0);
        fTitle->Text(narrow);
        free(narrow);
    }
}

// The head owns target; null clears the base target.
void THeadContext::SetBaseTarget(TAttribute* target) {
    delete fBaseTarget;
    fBaseTarget = target;
}

// Ownership passes to the caller, and the head writes no TARGET afterwards.
TAttribute* THeadContext::TakeBaseTarget() {
    TAttribute* target = fBaseTarget;
    fBaseTarget = nullptr;
    return target;
}

// The generator META always comes first. Any page GENERATOR META was dropped on reading, so it
// appears once.
void THeadContext::Write(THTMLWriter& writer) {
    writer.AddIndent(1);
    writer.NewLine();
    writer.Write("<META NAME=\"GENERATOR\" CONTENT=\"", -1, 0);
    writer.Write(SStringUtils::GetCString(kGeneratorString), -1, 0);
    writer.Write("\">", -1, 0);
    // This is the same test StartTag uses to drop a page's own charset META, so exactly one is
    // written.
    if (IsDoubleByteScript() || GetCurrentCharset() != kLatinCharset) {
        int row = GetCharsetNameRow(GetCurrentCharset());
        const char* name = GetCharsetName(row);
        // A charset without a name also switches the page's current charset to Latin, not just the
        // name written.
        if (!name || !*name) {
            SetCurrentCharset(kLatinCharset);
            name = GetCharsetName(GetCharsetNameRow(kLatinCharset));
        }
        writer.NewLine();
        writer.Write("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;CHARSET=", -1, 0);
        writer.Write(name, -1, 0);
        writer.Write("\">", -1, 0);
    }
    if (fBaseURL.IsValid() || fBaseTarget) {
        writer.NewLine();
        writer.Write("<BASE", -1, 0);
        if (fBaseURL.IsValid()) {
            writer.Write(" HREF=", -1, 0);
            // The HREF as read is preferred, so a relative base stays relative. The URL's escaped
            // form is used only when none was kept.
            if (!fBaseHrefAsRead.empty())
                writer.Write(fBaseHrefAsRead.c_str(), -1, kQuoted | kEscaped);
            else
                writer.Write(fBaseURL.GetURL()->GetEscapedString(1), -1, kQuoted);
        }
        if (fBaseTarget) {
            char* target = SStringUtils::strdup(fBaseTarget->GetText(), 0);
            writer.Write(" TARGET=", -1, 0);
            writer.Write(target ? target : "", -1, kQuoted);
            delete[] target;
        }
        writer.Write(">", -1, 0);
    }
    // Items follow in reading order, each on its own line.
    for (int i = 0; i < fItems.GetCount(); i++) {
        writer.NewLine();
        GetItem(i)->Write(writer);
    }
    writer.AddIndent(-1);
    writer.NewLine();
}
