/*
 * Keeps the marks of an embedding text in a sorted list and moves them with each edit, before the
 * styled text below changes its characters. GetMarkAt answers from a position-ordered copy of the
 * marks, rebuilt only when the list's version changes. ReplaceFromText clones the marks of copied
 * characters so that an embedded element travels with its character.
 */
#include "editor/model/text/embedding_text.h"

#include <algorithm>
#include <vector>

#include "editor/foundation/objects/object_link_list.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/model/elements/graphic_element.h"

namespace {

int CompareMarks(TObject* a, TObject* b) { return static_cast<TMark*>(a)->Compare(b); }

// The marks of an embedding text, in ascending position and length.
TOrderedCollection* NewSortedMarkCollection() { return new TObjectSortedLinkList(0, 1, CompareMarks); }

}  // namespace

void TElementMark::ApplyStyleChange(const TAttribute* command, TUndoList* undo) {
    if (fElement)
        fElement->ApplyStyleChange(command, TRangeSpecifier(0, fElement->GetLength()), undo);
}

TEmbeddingText::TEmbeddingText(long capacity, TCharStyle* style)
    : TStyledText(capacity, style), fMarks(1, NewSortedMarkCollection()) {}

TEmbeddingText::TEmbeddingText(const char* s, long n, TCharStyle* style)
    : TStyledText(s, n, style), fMarks(1, NewSortedMarkCollection()) {}

TEmbeddingText::TEmbeddingText(const unsigned short* s, long n, TCharStyle* style)
    : TStyledText(s, n, style), fMarks(1, NewSortedMarkCollection()) {}

TEmbeddingText::~TEmbeddingText() = default;

// The new text starts with the style at this text's last offset.
TText* TEmbeddingText::NewText(long capacity) const { return new TEmbeddingText(capacity, GetCharStyle(GetLength() - 1)); }

TElementMark* TEmbeddingText::GetMarkAt(long offset) const {
    if (fIndexedVersion != fMarks.GetVersion()) {
        fMarksByPosition = fMarks.Marks();
        fIndexedVersion = fMarks.GetVersion();
    }
    auto mark = std::lower_bound(fMarksByPosition.begin(), fMarksByPosition.end(), offset,
                                 [](const TMark* m, long at) { return m->fPosition < at; });
    // Several marks may share an offset. The first mark there of length 1 that is an element mark
    // wins, so a wider visual mark at the same place is passed over.
    for (; mark != fMarksByPosition.end() && (*mark)->fPosition == offset; ++mark)
        if ((*mark)->fLength == 1 && (*mark)->IsClass(11))
            return static_cast<TElementMark*>(*mark);
    return nullptr;
}

// A typed "#" with no element mark under it is plain text.
int TEmbeddingText::IsEmbeddingAt(long offset) const { return GetChar(offset) == '#' && GetMarkAt(offset) != nullptr; }

void TEmbeddingText::Replace(long start, long end, const unsigned short* src, long count) {
    long length = GetLength();
    if (end > length || start < 0 || end < start)
        return;
    if (count < 0)
        count = src ? SStringUtils::Strlen(src) : 0;
    if (count > 0 || start != end)
        fMarks.AdjustForEdit(start, end == length ? end - 1 : end, count, 1);
    TStyledText::Replace(start, end, src, count);
}

void TEmbeddingText::ReplaceFromText(long start, long end, const TText* src, long from, long to) {
    long length = GetLength();
    if (end > length || start < 0 || end < start)
        return;
    from = std::max(from, 0L);
    // The source's last slot is never copied: a source of length 8 gives at most 7 - from
    // characters.
    long count = std::max(std::min(to, src->GetLength() - 1) - from, 0L);
    // The copied characters bring their marks, so that an embedded element is copied with its
    // "#"; taken before the edit, which may be of the source itself.
    std::vector<TMark*> carried;
    if (src->IsClass(7))
        for (TMark* mark : static_cast<const TEmbeddingText*>(src)->fMarks.Marks())
            if (mark->fPosition >= from && mark->fPosition + mark->fLength <= from + count) {
                carried.push_back(static_cast<TMark*>(mark->Clone()));
                // Shifted into place: a mark at 12, copied from 10 to 3, lands at 5.
                carried.back()->fPosition += start - from;
            }
    if (count > 0 || start != end)
        fMarks.AdjustForEdit(start, end == length ? end - 1 : end, count, 1);
    // These are added after AdjustForEdit, so this edit does not move them a second time.
    for (TMark* mark : carried)
        fMarks.Add(mark);
    TStyledText::ReplaceFromText(start, end, src, from, to);
}
