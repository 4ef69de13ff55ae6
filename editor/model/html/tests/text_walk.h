#pragma once
// A walk of a structure text through the writer, for the writer's tests: each paragraph in the
// block tag of its kind (lists as UL or OL items), each character run through WriteStyleChange,
// each embedded element through its own write operation.

#include <cstdint>
#include <cstring>

#include "editor/model/elements/graphic_element.h"
#include "editor/model/fonts/font.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"

namespace text_walk {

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

}  // namespace text_walk
