#pragma once
// Structure texts for the writer's tests and benchmarks, built paragraph by paragraph and run by
// run as the page reader builds them.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"

namespace test_pages {

// A new link bundle with the HREF.
inline TAttributeBundle* LinkTo(const char* href) {
    auto* bundle = new TAttributeBundle;
    bundle->Append(new TAttribute(kAttrHREF, kURLKind, intptr_t(new TURLHandle(href, nullptr))));
    return bundle;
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

}  // namespace test_pages
