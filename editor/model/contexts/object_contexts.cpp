/*
 * Reads the inside of APPLET and OBJECT blocks for elements the embedded object maker made. Each
 * context owns its element until that element is in the body. TJavaContext collects everything
 * except usable PARAMs as alternate content and inserts the applet at Flush. TObjectContext
 * inserts the control at Begin and passes other tags on to the body.
 */
#include "editor/model/contexts/object_contexts.h"

#include <string>

#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/embedded_object_maker.h"
#include "editor/model/contexts/verbatim_context.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/cheap_text.h"

namespace {

// The tag at hand as it was written; read before its attributes are split.
std::string TagAsWritten(TPageParser* parser, int isEnd) {
    if (const char* tagText = parser->GetTagText()) {
        const char* attributes = parser->GetAttributeText();
        return std::string(tagText) + (attributes ? attributes : "") + ">";
    }
    return std::string(isEnd ? "</" : "<") + (parser->GetTagName() ? parser->GetTagName() : "") + ">";
}

// NAME="VALUE" of a PARAM that has both; empty otherwise.
std::string ParameterOf(TPageParser* parser) {
    // The attributes are read into a local bundle, and the texts are joined as given, so
    // NAME=speed VALUE=5 gives speed="5".
    TAttributeBundle param;
    parser->GetAttributes(&param);
    TAttribute* name = param.GetAttribute(kAttrNAME);
    TAttribute* value = param.GetAttribute(kAttrVALUE);
    if (!name || !value)
        return std::string();
    return std::string(name->GetText()) + "=\"" + value->GetText() + "\"";
}

}  // namespace

TJavaContext::TJavaContext(TBodyContext* body, TGraphicElement* applet)
    : TSubContext(body, kAppletTag), fApplet(applet), fFreeStanding(body->IsAfterBreak()) {}

// Flush passes both pointers on and nulls them, so these deletes free only what an unflushed
// context still holds.
TJavaContext::~TJavaContext() {
    delete fAlternate;
    delete fApplet;
}

void TJavaContext::KeepTag(int isEnd) { Text(TagAsWritten(fBody->GetParser(), isEnd).c_str()); }

int TJavaContext::StartTag(int16_t code) {
    TPageParser* parser = fBody->GetParser();
    if (code == kCommentTag) {
        Text("<!--");
        Text(parser->GetCommentText());
        Text("-->");
        return 1;
    }
    // The written form is taken before ParameterOf reads the attributes, so a PARAM that yields no
    // parameter is kept exactly as it was.
    std::string written = TagAsWritten(parser, 0);
    std::string parameter = code == kParamTag ? ParameterOf(parser) : std::string();
    if (!parameter.empty())
        TEmbeddedObjectMaker::Get()->AddParameter(fApplet, parameter.c_str());
    else
        // A PARAM without a name or a value, like any other tag, stays as written.
        Text(written.c_str());
    return 1;
}

int TJavaContext::EndTag(int16_t code) {
    if (code == kAppletTag)
        return TContext::EndTag(code);
    KeepTag(1);
    return 1;
}

void TJavaContext::Text(const char* text) {
    if (text)
        TVerbatimContext::Append(&fAlternate, text);
}

void TJavaContext::RawText(const char* text) { Text(text); }

void TJavaContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    TVerbatimContext::AppendTag(&fAlternate, isEnd, name, attributeText);
}

// The alternate content goes to the maker before the applet is inserted. The insert uses the
// IsAfterBreak value the body gave when the context was made.
TObject* TJavaContext::Flush() {
    if (fAlternate) {
        TEmbeddedObjectMaker::Get()->SetAlternateContent(fApplet, fAlternate);
        fAlternate = nullptr;
    }
    fBody->InsertElement(fApplet, fFreeStanding);
    fApplet = nullptr;
    return nullptr;
}

TObjectContext::TObjectContext(TBodyContext* body, TGraphicElement* control)
    : TSubContext(body, kObjectTag), fControl(control), fFreeStanding(body->IsAfterBreak()) {}

TObjectContext::~TObjectContext() {
    // Inserted at Begin, the control then belongs to the text.
    if (!fBegun)
        delete fControl;
}

// Whitespace collapsing is turned on inside the object, and the parser's previous setting is saved
// for Flush to restore.
void TObjectContext::Begin() {
    TContext::Begin();
    fBegun = 1;
    TPageParser* parser = fBody->GetParser();
    fSavedCollapse = parser->GetCollapseWhitespace();
    parser->SetCollapseWhitespace(1);
    // In first, so that what is kept from inside the object follows it in the text.
    fBody->InsertElement(fControl, fFreeStanding);
}

int TObjectContext::StartTag(int16_t code) {
    TPageParser* parser = fBody->GetParser();
    if (code == kCommentTag)
        return TContext::StartTag(code);
    // The attribute text is copied before ParameterOf reads the attributes. Any tag that is not a
    // usable PARAM goes to the body as an unknown tag carrying that text.
    std::string attributes = parser->GetAttributeText() ? parser->GetAttributeText() : "";
    std::string parameter = code == kParamTag ? ParameterOf(parser) : std::string();
    if (!parameter.empty())
        TEmbeddedObjectMaker::Get()->AddParameter(fControl, parameter.c_str());
    else
        fBody->UnknownTag(0, parser->GetTagName(), attributes.c_str());
    return 1;
}

int TObjectContext::EndTag(int16_t code) {
    if (code == kObjectTag)
        return TContext::EndTag(code);
    // End tags other than OBJECT go to the body as unknown end tags, and for them 0 is returned.
    fBody->UnknownTag(1, fBody->GetParser()->GetTagName(), "");
    return 0;
}

TObject* TObjectContext::Flush() {
    fBody->GetParser()->SetCollapseWhitespace(fSavedCollapse);
    return nullptr;
}

// The kernel's typing command.
TJavaTypingAction::TJavaTypingAction(TGraphicElement* applet) : TCommandAction(applet, (1005L << 16) | 1) {}

// Keys go to the embedded object maker for the target applet. Without a maker nothing is typed and
// 0 is returned.
int TJavaTypingAction::TypeKey(int key, int modifiers) {
    TEmbeddedObjectMaker* maker = TEmbeddedObjectMaker::Get();
    return maker ? maker->TypeAppletKey(static_cast<TGraphicElement*>(fTarget), key, modifiers) : 0;
}
