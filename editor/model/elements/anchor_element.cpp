/*
 * Keeps the anchor's name in the NAME attribute of its bundle. The constructor stores it as wide
 * text, and GetName reads it back as a token used for matching, for name lookup and for the
 * "#name" URL. The anchor writes as "<A", its attributes, then "></A>". The icon it shows depends
 * on whether the document URL is valid.
 */
#include "editor/model/elements/anchor_element.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "editor/foundation/services/input_event.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "platform/win32/resources.h"

namespace {

enum : int32_t { kAnchorIcon = 534, kUnlinkableAnchorIcon = 536 };
enum : UINT { kAnchorNameString = 683 };

const char* AnchorString() {
    const char* text = AfxFindString(kAnchorNameString);
    // A missing string resource yields "", never null.
    return text ? text : "";
}

}  // namespace

TAnchorElement::TAnchorElement(const char* name) : TIconElement(kAnchorIcon) {
    std::string made;
    if (!name) {
        char ticks[16];
        // With a tick count of 123456 the name becomes the anchor string followed by "123456".
        snprintf(ticks, sizeof ticks, "%lu", static_cast<unsigned long>(GetTicks()));
        made = std::string(AnchorString()) + ticks;
        name = made.c_str();
    }
    std::u16string wide(name, name + strlen(name));
    // The char-to-char16_t copy sign-extends bytes above 127, for example 0xFF becomes 0xFFFF;
    // keeping the low 8 bits turns it back to 0x00FF.
    for (char16_t& c : wide)
        c = static_cast<unsigned char>(c);
    GetAttributeBundle()->SetWideText(kAttrNAME, reinterpret_cast<const unsigned short*>(wide.c_str()),
                                      kCopyText);
}

TToken TAnchorElement::GetName() {
    TAttribute* name = GetAttributeBundle()->GetAttribute(kAttrNAME);
    // Without NAME the token is empty.
    return name ? TToken(name->GetText()) : TToken();
}

TURLHandle TAnchorElement::GetAnchorURL(const TURLHandle& documentURL) {
    std::string text = "#";
    // With no name string the URL text is just "#".
    if (const char* name = GetName().GetString())
        text += name;
    return TURLHandle(text.c_str(), documentURL.GetURL());
}

int TAnchorElement::Matches(THTMLElement* other, int32_t options) {
    // Names are compared only after the base match succeeds.
    return TIconElement::Matches(other, options) &&
           static_cast<TAnchorElement*>(other)->GetName() == GetName();
}

THTMLElement* TAnchorElement::GetNamedAnchor(const char* name) {
    // A null name never matches.
    return name && GetName() == TToken(name) ? this : nullptr;
}

void TAnchorElement::WriteTagStart(THTMLWriter& writer) { writer.Write("<A", -1, 0); }

void TAnchorElement::WriteTagEnd(THTMLWriter& writer) { writer.Write("></A>", -1, 0); }

void TAnchorElement::ReadAttributes(TAttributeBundle* bundle) {
    // A bundle read without NAME is given the plain anchor string as its name before the base
    // reads the attributes.
    if (!bundle->GetAttribute(kAttrNAME))
        bundle->SetText(kAttrNAME, AnchorString(), kCopyText);
    TIconElement::ReadAttributes(bundle);
}

int32_t TAnchorElement::GetIconId() const {
    // const_cast is needed because GetDocumentURL is not const.
    return const_cast<TAnchorElement*>(this)->GetDocumentURL().IsValid() ? kAnchorIcon
                                                                         : kUnlinkableAnchorIcon;
}
