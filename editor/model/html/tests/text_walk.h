#pragma once
// Structure texts for the writer's tests and benchmarks, built as the page reader builds them,
// and a walk of such a text through the writer: each paragraph in the block tag of its kind
// (lists as UL or OL items), each character run through WriteStyleChange, each embedded element
// through its own write operation.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"

namespace text_walk {

// A new link bundle with the HREF.
inline TAttributeBundle* LinkTo(const char* href) {
    auto* bundle = new TAttributeBundle;
    bundle->Append(new TAttribute(kAttrHREF, kURLKind, intptr_t(new TURLHandle(href, nullptr))));
    return bundle;
}

inline const char* BlockTag(int32_t kind) {
    static const char* const tags[] = {"P", "PRE", "ADDRESS", "H1", "H2", "H3", "H4", "H5", "H6"};
    return kind >= 0 && kind <= 8 ? tags[kind] : "LI";
}

// UL or OL by the list kind in byte 0 of LISTDATA; "" outside a list.
inline const char* ListTag(const TStyleRefPair& para) {
    if (static_cast<const TParaStyle*>(para.GetStyleObject())->GetKind() != kListItemKind)
        return "";
    int32_t kind = GetListData(para.GetBundle()) & 0xFF;
    return kind == 4 || kind == 7 ? "OL" : "UL";
}

// The markup is written against the base font of the paragraph's kind, with the kind's own bit.
inline void SetBaseStyleForKind(THTMLWriter& writer, const TStructureText& text, int32_t kind) {
    int16_t family = 0;
    TFont* font = nullptr;
    TStructureText::GetBaseFontForKind(kind, text.GetBaseSize(), family, font);
    TCharStyleValues base;
    base.SetFont(family, font);
    base.fBits = TStructureText::OwnBitOfKind(kind);
    writer.SetBaseStyle(base);
}

inline void OpenTag(THTMLWriter& writer, const char* tag) {
    writer.Write("<", 1, 0);
    writer.Write(tag, -1, 0);
    writer.Write(">", 1, 0);
}

inline void CloseTag(THTMLWriter& writer, const char* tag) {
    writer.Write("</", 2, 0);
    writer.Write(tag, -1, 0);
    writer.Write(">", 1, 0);
}

inline void WriteText(THTMLWriter& writer, TStructureText& text) {
    writer.text = &text;
    const char* list = "";
    long last = text.GetLength() - 1;
    for (long start = 0; start < last;) {
        TStyleRefPair para;
        text.GetParaStyleAt(start, para);
        int32_t kind = static_cast<const TParaStyle*>(para.GetStyleObject())->GetKind();
        const char* listTag = ListTag(para);
        if (strcmp(list, listTag) != 0) {
            if (*list)
                CloseTag(writer, list);
            if (*listTag)
                OpenTag(writer, listTag);
            list = listTag;
        }
        SetBaseStyleForKind(writer, text, kind);
        OpenTag(writer, BlockTag(kind));
        int flags = 0;
        // Every paragraph opens its markup afresh.
        writer.nextRunBoundary = -1;
        long offset = start;
        for (; offset < last && text.GetChar(offset) != '\n'; ++offset) {
            writer.offset = int32_t(offset);
            TElementMark* mark = text.IsEmbeddingAt(offset) ? text.GetMarkAt(offset) : nullptr;
            TGraphicElement* element = mark ? mark->GetElement() : nullptr;
            if (element && element->GetKind() == ElementKind("anch")) {
                writer.CloseStyles();
                element->WriteElement(writer);
                writer.nextRunBoundary = int32_t(offset + 1);
                continue;
            }
            if (offset >= writer.nextRunBoundary) {
                TStyleRefPair run;
                writer.nextRunBoundary = int32_t(text.GetCharStyleAt(offset, run));
                writer.WriteStyleChange(run, 0, flags);
            }
            if (element)
                element->WriteElement(writer);
            else
                writer.WriteChar(text.GetChar(offset), flags);
        }
        writer.CloseStyles();
        CloseTag(writer, BlockTag(kind));
        writer.NewLine();
        start = offset + 1;
    }
    if (*list)
        CloseTag(writer, list);
    writer.text = nullptr;
}

// A text made paragraph by paragraph, run by run; the elements it embeds live as long as it.
class TPageBuilder {
public:
    TPageBuilder()
        : builder(new TStructureText(3), TStyleRefPair(GetDefaultCharStyle()),
                  TStyleRefPair(GetDefaultParaStyle())) {
        builder.SetCollapseWhiteSpace(0);
    }

    // A new paragraph of the kind (with list data for list items) takes the kind's base font.
    void Paragraph(int32_t kind, int32_t listData = 0, int32_t alignment = kLeftAlign) {
        if (builder.GetPosition() > 0)
            builder.AppendChar('\n');
        builder.SetParaValue(kParaKindValue, kind);
        builder.SetParaValue(kAlignmentValue, alignment);
        builder.SetListData(listData);
        paraKind = kind;
        Run(0, "");
    }

    // Characters in the kind's font at an HTML size, with style bits added to the kind's own; a
    // bundle with an HREF makes them a link.
    void Run(int32_t bits, const char* text, int size = 0, TColorEntry* colour = nullptr,
             TAttributeBundle* bundle = nullptr) {
        bool link = bundle && bundle->GetAttribute(kAttrHREF);
        bits |= TStructureText::OwnBitOfKind(paraKind) | (link ? kLinkStyle : 0);
        // Fonts are made once for each format, as the reader's style stack keeps them.
        auto [at, made] = formats.try_emplace(std::make_tuple(paraKind, bits, size, colour));
        TCharStyleValues& values = at->second;
        if (made) {
            int16_t family = 0;
            TFont* font = nullptr;
            TStructureText::GetBaseFontForKind(paraKind, 3, family, font);
            values.SetFont(family, size ? GetFontForHTMLSize(size) : font);
            values.fBits = bits;
            values.ResolveFont();
            values.SetColor(colour);
        }
        builder.SetCharStyle(values, bundle);
        builder.AppendText(text, -1, 0);
    }

    // The element takes its attributes as the page reader gives them.
    void Element(TGraphicElement* element, TAttributeBundle* attributes = new TAttributeBundle) {
        element->SetAttributes(attributes);
        elements.emplace_back(element);
        builder.AppendElement(element);
    }

    TStructureText* Finish() {
        text.reset(builder.DetachText());
        return text.get();
    }

private:
    TTextBuilder builder;
    int32_t paraKind = kParagraphKind;
    std::map<std::tuple<int32_t, int32_t, int, TColorEntry*>, TCharStyleValues> formats;
    std::vector<std::unique_ptr<TGraphicElement>> elements;
    std::unique_ptr<TStructureText> text;
};

}  // namespace text_walk
