/*
 * Works out how far an embedded element reaches above its line's baseline from its alignment code.
 * It then moves the elements anchored in a range of lines so that each top sits that far above the
 * baseline at the element's offset.
 */
#include "editor/editing/layout/element_placement.h"

#include <algorithm>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/text/embedding_text.h"

int32_t ElementAscent(TGraphicElement& element, int32_t lineAscent) {
    TPoint size;
    element.GetBoundsSize(size);
    const int32_t h = size.y;
    const int32_t d = kElementDescent;
    switch (element.GetAlignment()) {
    case 1:
    case 2:
    case 8:
    case 9: return lineAscent;
    case 3:
    // The element is centred on the baseline less the descent: h = 30 and d = 4 give 29 - ((30 -
    // 8) >> 1) = 18.
    case 4: return h - 1 - ((h - 2 * d) >> 1);
    default: return h - 1 - d;
    }
}

void PlaceElements(TEditTextView& view, long first, long last) {
    TText* text = view.GetText();
    if (!text || !text->IsClass(7) || view.CountLines() == 0)
        return;
    // Clamping last to first or higher turns a reversed range into the single line first.
    first = std::clamp(first, 0L, view.CountLines() - 1);
    last = std::clamp(last, first, view.CountLines() - 1);
    const long from = view.LineStart(first), to = view.LineEnd(last);
    const std::vector<TMark*> marks = static_cast<TEmbeddingText*>(text)->GetMarkList()->Marks();
    // The lower_bound search needs the mark list sorted by fPosition; the walk starts at the first
    // mark at or past the range's start.
    auto mark = std::lower_bound(marks.begin(), marks.end(), from,
                                 [](const TMark* m, long at) { return m->fPosition < at; });
    for (; mark != marks.end() && (*mark)->fPosition < to; ++mark) {
        if (!(*mark)->IsClass(11))
            continue;
        TGraphicElement* element = static_cast<TElementMark*>(*mark)->GetElement();
        if (!element)
            continue;
        long line = 0;
        const TPoint baseline = view.OffsetToPoint((*mark)->fPosition, line, 1);
        const int32_t ascent = ElementAscent(*element, view.LineMetrics(line).ascent);
        element->MoveTo(TPoint(baseline.x, baseline.y - ascent));
    }
}
