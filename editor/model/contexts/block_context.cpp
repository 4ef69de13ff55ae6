/*
 * Gives each block context its shared pieces: the ALIGN text for an alignment, a counted paragraph
 * style, the alignment-form preference, and the no-break space that marks a paragraph which ended
 * empty.
 */
#include "editor/model/contexts/block_context.h"

#include "editor/foundation/services/preferences.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/para_style.h"

const char* AlignmentText(int32_t alignment) {
    // Any value other than the centre and left alignments, zero included, gives ALIGN=RIGHT.
    return alignment == kCentreAlign ? " ALIGN=CENTER"
           : alignment == kLeftAlign ? " ALIGN=LEFT"
                                     : " ALIGN=RIGHT";
}

TBlockContext::TBlockContext(TBodyContext* body, int16_t tag, int32_t level)
    : TSubContext(body, tag), fLevel(level) {}

TParaStyle* TBlockContext::GetParaStyle() const { return static_cast<TParaStyle*>(fParaStyle.Get()); }

void TBlockContext::SetParaStyle(TParaStyle* style) { fParaStyle = style; }

int TBlockContext::AlignmentForm() { return TPreferences::GetSourceTextAlign(); }

void TBlockContext::WriteEmptyParagraphMark(THTMLWriter& writer) {
    if (IsParagraphEmpty() && !IsDoubleByteScript())
        writer.Write("&nbsp;", -1, 0);
}
