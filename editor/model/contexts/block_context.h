#pragma once
// TBlockContext: the part of every context that also writes a block back. While a styled text
// is written, the writer chains the blocks it opened through their parent links, each with the
// paragraph style it was opened for and, for lists, its nesting level.

#include <cstdint>

#include "editor/foundation/objects/ref_counted.h"
#include "editor/model/contexts/sub_context.h"

class TParaStyle;

// The ALIGN text of a paragraph alignment: " ALIGN=CENTER", " ALIGN=LEFT" or " ALIGN=RIGHT".
const char* AlignmentText(int32_t alignment);

class TBlockContext : public TSubContext {
public:
    TBlockContext(TBodyContext* body, int16_t tag, int32_t level = 0);

    // List items answer 1.
    virtual int IsListItem() const { return 0; }

    TParaStyle* GetParaStyle() const;
    // Takes a reference of its own.
    void SetParaStyle(TParaStyle* style);
    int32_t GetLevel() const { return fLevel; }
    // The enclosing block while a text is written; null for the outermost.
    TBlockContext* GetEnclosingBlock() const { return static_cast<TBlockContext*>(fParent); }

protected:
    // The alignment-form setting: 1 a DIV around the block, 2 ALIGN on its tag, 3 ALIGN except
    // that centred blocks go inside CENTER.
    static int AlignmentForm();
    // "&nbsp;" for a paragraph that ended empty, which reads back as an empty paragraph.
    void WriteEmptyParagraphMark(THTMLWriter& writer);

    TCountedRef fParaStyle;
    int32_t fLevel;
};
