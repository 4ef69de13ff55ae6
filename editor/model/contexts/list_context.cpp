/*
 * Turns list tags read by the page parser into list paragraphs in the body's text builder, and
 * writes list and item tags back. A TListContext is pushed on the body for each DIR, MENU, UL, OL
 * or DL. Begin saves the builder's paragraph kind and list data, then sets indent and list data
 * for its level; Flush restores them. Item tags get no context of their own: they break the
 * paragraph and set the item-kind byte through SetItemKind, while a nested list pushes another
 * TListContext one level deeper. TListItemContext has no body and overrides only the writing of an
 * item.
 */
#include "editor/model/contexts/list_context.h"

#include <memory>

#include "editor/model/contexts/body_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/text_builder.h"

namespace {

// Any other tag, UL among them, gives the UL type.
int32_t ListTypeOfTag(int16_t code) {
    switch (code) {
    case kDirTag: return kDirType;
    case kMenuTag: return kMenuType;
    case kOLTag: return kOLType;
    case kDLTag: return kDLType;
    default: return kULType;
    }
}

// The attributes of the tag at hand, or null when it has none.
TAttributeBundle* TagAttributes(TPageParser* parser) {
    // The caller gets the bundle only when it holds at least one attribute. An empty bundle is
    // freed by the unique_ptr.
    auto bundle = std::make_unique<TAttributeBundle>();
    parser->GetAttributes(bundle.get());
    return bundle->GetCount() ? bundle.release() : nullptr;
}

}  // namespace

// Several list types share a tag. Any type not listed is written as UL.
int16_t ListTagOfType(int32_t type) {
    switch (type) {
    case kDirType: return kDirTag;
    case kMenuType: return kMenuTag;
    case kOLType:
    case 7: return kOLTag;
    case 5:
    case kDLType: return kDLTag;
    default: return kULTag;
    }
}

TListContext::TListContext(int16_t code, TBodyContext* body, int32_t level)
    : TBlockContext(body, code, level) {}

// fStyleMark records the body's style stack height. fSavedValue and fSavedListData hold what Flush
// restores.
void TListContext::Begin() {
    TContext::Begin();
    fStyleMark = fBody->GetStyleTop();
    // Only an outermost list breaks the paragraph here. A nested list was already broken for in
    // the outer list's StartTag.
    if (fLevel == 0)
        fBody->BreakParagraph(kBlockOpened, 1, 0);
    TTextBuilder* builder = fBody->GetBuilder();
    fSavedValue = builder->GetParaValues().fKind;
    auto* outer = dynamic_cast<TListContext*>(fParent);
    // The outer list's data is saved without its item kind, so after Flush the outer item
    // continues as a further paragraph.
    fSavedListData = outer ? outer->fListData & ~0xFF00 : 0;
    // Depth is one more than the parent's. When the parent reports 1, this list gets 2 and an
    // indent of 2 * kIndentStep.
    fDepth = (fParent ? fParent->GetDepth() : 0) + 1;
    if (fTag != kDLTag)
        builder->SetParaValue(kLeftIndentValue, fDepth * kIndentStep);
    builder->SetParaValue(kParaKindValue, kListItemKind);
    // For example, an OL at level 1 gets kOLType | 1 << 16 = 0x10004, with item kind 0 until an
    // item tag sets it.
    fListData = ListTypeOfTag(fTag) | fLevel << 16;
    builder->SetListData(fListData);
    builder->SetListAtts(fBundle);
    fTextSeen = 0;
    fItemStart = builder->GetPosition();
}

// Text, or an element such as kept markup, has been read into the item.
bool TListContext::HasItemContent() const {
    // fTextSeen covers text passed on. The builder position covers elements added without text.
    return fTextSeen || fBody->GetBuilder()->GetPosition() > fItemStart;
}

// Clears byte 1 and puts kind there. For example, kNumberedItem on 0x10004 gives 0x10404.
void TListContext::SetItemKind(int32_t kind) {
    fListData = (fListData & ~0xFF00) | kind << 8;
    fBody->GetBuilder()->SetListData(fListData);
}

int TListContext::StartTag(int16_t code) {
    TPageParser* parser = fBody->GetParser();
    if (code == kBRTag)
        return TContext::StartTag(code);
    // A P inside an item that already has content continues the same item as a further paragraph.
    // Content is tested before the P breaks the paragraph.
    if (code == kPTag) {
        bool content = HasItemContent();
        int answer = TContext::StartTag(code);
        if (content)
            SetItemKind(kFurtherParagraphItem);
        return answer;
    }
    // Tags from kAddressTag to kH6Tag inside a list are kept as written by the body.
    if (code >= kAddressTag && code <= kH6Tag) {
        fBody->UnknownTag(0, parser->GetTagName(), parser->GetAttributeText());
        return 1;
    }
    if (code < kDirTag || code > kDDTag)
        return TContext::StartTag(code);
    // A list nested deeper than the model holds is kept as written, by the body.
    if (code <= kDLTag && (fLevel >= kDeepestListLevel || fBody->IsNestedTooDeep())) {
        fBody->KeepTagAsWritten(code);
        return 1;
    }
    TTextBuilder* builder = fBody->GetBuilder();
    fBody->BreakParagraph(kBlockOpened, 0, 1);
    // The current item is marked as continuing before the nested list begins.
    if (code <= kDLTag) {
        SetItemKind(kFurtherParagraphItem);
        auto* nested = new TListContext(code, fBody, fLevel + 1);
        nested->SetBundle(TagAttributes(parser));
        fBody->PushContext(nested);
    } else if (code == kLITag) {
        // By trace: OL gives kNumberedItem and DL gives 0; otherwise level 0 gives 1, level 1
        // gives 2, and deeper levels give 3.
        int32_t type = ListTypeOf(fListData);
        int32_t kind = type == kOLType   ? kNumberedItem
                       : type == kDLType ? 0
                       : fLevel == 0     ? 1
                       : fLevel == 1     ? 2
                                         : 3;
        SetItemKind(kind);
    } else {
        // DT sits one step left of DD. At depth 2, a DT gets 1 * kIndentStep and a DD gets 2 *
        // kIndentStep.
        builder->SetParaValue(kLeftIndentValue, (code == kDTTag ? fDepth - 1 : fDepth) * kIndentStep);
        SetItemKind(code == kDTTag ? kTermItem : kDefinitionItem);
    }
    // Each new item resets the content test that P relies on.
    fTextSeen = 0;
    fItemStart = builder->GetPosition();
    // An enclosing centre depth overrides the body's current alignment.
    builder->SetParaValue(kAlignmentValue,
                          fBody->GetCentreDepth() > 0 ? kCentreAlign : fBody->GetCurrentAlignment());
    // A nested list's attributes are its own, not its first item's.
    if (code > kDLTag)
        if (TAttributeBundle* attributes = TagAttributes(parser))
            builder->SetParaAtts(attributes);
    return 1;
}

int TListContext::EndTag(int16_t code) {
    if (code == kPTag) {
        bool content = HasItemContent();
        int answer = TContext::EndTag(code);
        if (content)
            SetItemKind(kFurtherParagraphItem);
        return answer;
    }
    // Item end tags only append a space. The next item tag or the list's end breaks the paragraph.
    if (code >= kLITag && code <= kDDTag) {
        fBody->GetBuilder()->AppendText(" ", 1, 0);
        return 1;
    }
    return TContext::EndTag(code);
}

// Empty text does not mark the item as having content. All text still goes to the body.
void TListContext::Text(const char* text) {
    if (text && *text)
        fTextSeen = 1;
    fBody->Text(text);
}

// Only the outermost list passes 1, as in Begin. Indent returns one step shallower: depth 2
// restores kIndentStep, and depth 1 restores 0.
TObject* TListContext::Flush() {
    fBody->BreakParagraph(kParagraphEnded, fLevel == 0 ? 1 : 0, 1);
    TTextBuilder* builder = fBody->GetBuilder();
    builder->SetParaValue(kParaKindValue, fSavedValue);
    builder->SetParaValue(kLeftIndentValue, fDepth * kIndentStep - kIndentStep);
    builder->SetListData(fSavedListData);
    auto* outer = dynamic_cast<TListContext*>(fParent);
    builder->SetListAtts(outer ? outer->fBundle : nullptr);
    return nullptr;
}

// Starts on its own line and indents the items one step; WriteEndTag undoes that indent.
void TListContext::WriteStartTag(THTMLWriter& writer, int32_t) {
    writer.EndLine();
    writer.Write("<", -1, 0);
    writer.Write(GetTagName(fTag), -1, 0);
    if (fTagAttributes) {
        TURLHandle base = writer.GetBaseURL();
        // Attributes are written against a local copy of the writer's base URL.
        writer.WriteAttributes(fTagAttributes, &base);
    }
    writer.Write(">", -1, 0);
    writer.AddIndent(1);
}

void TListContext::WriteEndTag(THTMLWriter& writer) {
    writer.AddIndent(-1);
    writer.EndLine();
    writer.Write("</", -1, 0);
    writer.Write(GetTagName(fTag), -1, 0);
    writer.Write(">", -1, 0);
    writer.EndLine();
}

// With a null body this context serves only for writing an item with the list data given.
TListItemContext::TListItemContext(int32_t level, int32_t listData) : TListContext(kLITag, nullptr, level) {
    fListData = listData;
}

// The alignment is kept so WriteEndTag can close the wrapper opened here.
void TListItemContext::WriteStartTag(THTMLWriter& writer, int32_t alignment) {
    fAlignment = alignment;
    writer.EndLine();
    int32_t type = ListTypeOf(fListData);
    // DL items pick DT or DD by item kind, one more type also writes DD, and every other type
    // writes LI.
    if (type == 5 || (type == kDLType && ItemKindOf(fListData) == kDefinitionItem))
        writer.Write("<DD", -1, 0);
    else if (type == kDLType)
        writer.Write("<DT", -1, 0);
    else
        writer.Write("<LI", -1, 0);
    if (fBundle) {
        TURLHandle base = writer.GetBaseURL();
        writer.WriteAttributes(fBundle, &base);
    }
    writer.Write(">", -1, 0);
    // AlignmentForm picks the wrapper. Right alignment has no CENTER form and uses P ALIGN=RIGHT
    // unless form is 1.
    int form = AlignmentForm();
    if (alignment == kCentreAlign)
        writer.Write(form == 1 ? "<DIV ALIGN=CENTER>" : form == 3 ? "<CENTER>" : "<P ALIGN=CENTER>", -1, 0);
    else if (alignment == kRightAlign)
        writer.Write(form == 1 ? "<DIV ALIGN=RIGHT>" : "<P ALIGN=RIGHT>", -1, 0);
}

void TListItemContext::WriteEndTag(THTMLWriter& writer) {
    WriteEmptyParagraphMark(writer);
    int form = AlignmentForm();
    // Only DIV and CENTER wrappers are closed; a P ALIGN wrapper gets no end tag here.
    if ((fAlignment == kCentreAlign || fAlignment == kRightAlign) && form == 1)
        writer.Write("</DIV>", -1, 0);
    else if (fAlignment == kCentreAlign && form == 3)
        writer.Write("</CENTER>", -1, 0);
    writer.EndLine();
}
