#pragma once
// TEmbeddingText: a styled text whose "#" stands for an embedded element where an element mark
// of length 1 sits; its owning mark list follows every edit. TElementMark holds the element.

#include "editor/model/text/mark.h"
#include "editor/model/text/styled_text.h"

class TAttribute;
class TGraphicElement;
class TUndoList;

class TVisualMark : public TMark {
public:
    using TMark::TMark;
    long GetClassID() const override { return 10; }
    int IsClass(long id) const override { return id == 10; }
};

// The element is not owned: it belongs to the element tree that shows the text.
class TElementMark : public TVisualMark {
public:
    explicit TElementMark(TGraphicElement* element) : TVisualMark(0, 1, kMarkFixedSize), fElement(element) {}
    long GetClassID() const override { return 11; }
    int IsClass(long id) const override { return id == 10 || id == 11; }
    TObject* Clone() const override { return new TElementMark(*this); }

    TGraphicElement* GetElement() const { return fElement; }
    // A style command of the text for the element, over the element's whole length, with the
    // undo list of the command (may be null).
    virtual void ApplyStyleChange(const TAttribute* command, TUndoList* undo);

private:
    TGraphicElement* fElement;
};

class TEmbeddingText : public TStyledText {
public:
    TEmbeddingText(long capacity, TCharStyle* style);
    TEmbeddingText(const char* s, long n, TCharStyle* style);
    TEmbeddingText(const unsigned short* s, long n, TCharStyle* style);
    ~TEmbeddingText() override;

    long GetClassID() const override { return 7; }
    int IsClass(long id) const override { return id == 3 || id == 5 || id == 6 || id == 7; }
    TElementMark* GetMarkAt(long offset) const override;
    unsigned short GetEmbeddingChar() const override { return '#'; }
    int IsEmbeddingAt(long offset) const override;
    long CountMarks() const override { return fMarks.Count(); }
    TText* NewText(long capacity) const override;
    // Marks move (and those whose characters go are destroyed) before the runs change.
    void Replace(long start, long end, const unsigned short* src, long count) override;
    void ReplaceFromText(long start, long end, const TText* src, long from, long to) override;

    TMarkList* GetMarkList() { return &fMarks; }
    const TMarkList* GetMarkList() const { return &fMarks; }
    TIterator* NewMarkIterator() const { return fMarks.NewIterator(); }

private:
    TMarkList fMarks;
    // The marks in position order as of a version of the list, so that finding the mark at an
    // offset takes a binary search; walks that ask at every embedding character stay linear.
    mutable std::vector<TMark*> fMarksByPosition;
    mutable uint32_t fIndexedVersion = ~0u;
};
