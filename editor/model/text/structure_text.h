#pragma once
// TStructureText: the embedding text of a flow with HTML block structure: paragraph kinds,
// lists, embedded elements and the flow's base font size (HTML size 1 to 7).

#include "editor/model/text/embedding_text.h"

#include <functional>

class TAttribute;
class TCharStyleChange;
class TFont;
class TParaStyleValues;

class TStructureText : public TEmbeddingText {
public:
    explicit TStructureText(int size, long capacity = 64);
    TStructureText(int size, const char* s, long n);
    TStructureText(int size, const unsigned short* s, long n);

    long GetClassID() const override { return 8; }
    int IsClass(long id) const override { return id == 8 || TEmbeddingText::IsClass(id); }
    TText* NewText(long capacity) const override;
    // The copy's terminator keeps the paragraph format of the range's last character.
    TText* CopyRange(long start, long end) const override;

    // Size steps count from the base font of the paragraph's kind.
    void GetCharStyleInfo(long start, long end, TCharStyleInfo& info) const override;
    // Clearing bits or colour, relative sizes (kind 0x10) and families go by paragraph kind:
    // a kind's own bit stays, sizes and families come from the kind's base font.
    void ApplyCharStyleChange(int32_t kind, long start, long end, const TFontSpec& spec,
                              const TAttributeChange* change) override;
    // A style command: id 1 holds a TCharStyleChange, id 2 a TParaStyleChange (indent, outdent
    // or a paragraph format), id 3 a TBaseFontChange, after which the range is the whole text.
    // The elements embedded wholly inside the range then take the command, adding their undo
    // records to the list (may be null).
    virtual void DoStyleCommand(const TAttribute* command, long& start, long& end, TUndoList* undo = nullptr);

    int GetBaseSize() const { return fBaseSize; }
    // Moves the sizes of the characters outside headings by the steps between the sizes.
    void SetBaseSize(int size);
    // The same, after copying the character runs of the text into *saved (null for an empty
    // text; the caller's) for undo.
    void SaveRunsAndSetBaseSize(int size, TRunArray** saved);
    // The base size as it was, for an undo that puts the character runs back itself.
    void RestoreBaseSize(int size) { fBaseSize = size; }
    int32_t GetParaKindAt(long offset) const;
    // Where the paragraph kind, left indent or alignment first changes from offset on.
    long GetBlockRunEnd(long offset) const;
    // The base font of a paragraph kind at an HTML size.
    static void GetBaseFontForKind(int32_t kind, int size, int16_t& family, TFont*& font);

    // Applies a paragraph change to the whole paragraphs of the range and settles the space
    // after each of them.
    void ApplyParaFormat(long start, long end, int32_t mask, const TParaStyleValues& values,
                         const TAttributeChange* change);
    // The paragraph commands below widen start .. end to whole paragraphs; those answering a
    // copy of the old paragraphs (the caller's) set before to the offset just before them.
    // A change of paragraph kind brings the characters the fonts of the new kind; a list item
    // that stops being one takes the indent of the block quotes around it.
    TText* SetParagraphFormat(long& start, long& end, int32_t mask, const TParaStyleValues& values,
                              long& before);
    // Makes list items of the list type in type's low byte (5 asks for items of the DD kind).
    TText* MakeList(long& start, long& end, const TParaStyleValues& values, const TAttribute* type,
                    long& before);
    // One level or 36 pixels in or out; a list item changes its nesting level.
    void Indent(long start, long end);
    void Outdent(long start, long end);
    // The characters leave the own bit, family, face and size of one kind's base font for
    // another's, keeping their sizes relative to it.
    void ApplyKindFonts(long start, long end, int32_t oldKind, int32_t newKind);
    // Settles the space after the paragraph that ends just before offset (with mode 1, the one
    // holding offset); answers 1 when it changed.
    int FixSpaceAfter(int mode, long offset);

    // Adapts src before it replaces start .. end: before and after tell whether it needs a
    // paragraph break at its start or end; a single paragraph takes the destination's formats.
    void PrepareInsertion(long start, long end, TStyledText* src, int& before, int& after);
    // Replaces start .. end by src (null deletes) with sound paragraph boundaries. old is a copy
    // of the replaced range, tail of the paragraph carried behind the insertion (both the
    // caller's, null for none); result the range that changed.
    void InsertStructureText(TText* src, long start, long end, TText*& old, TText*& tail, long& resultStart,
                             long& resultEnd);
    // A LF at the start of src (in the base font of kind) and one before its terminator.
    static void AddParagraphBreaks(TStructureText* src, int before, int after, int32_t kind);
    // The style bit a paragraph kind gives its characters by nature.
    static int32_t OwnBitOfKind(int32_t kind);

    static int IsAcceptableChar(unsigned short ch);
    static void RemoveUnacceptableChars(TText& text);

private:
    // The HTML size a paragraph kind's characters count their size steps from.
    int BaseHTMLSize(int32_t kind) const;
    // Calls f on each stretch of one paragraph kind of start .. end (once for a caret).
    void ForEachKindStretch(long start, long end, const std::function<void(long, long, int32_t)>& f) const;
    // A family change that leaves Asian characters in their fonts: only the stretches of
    // characters below 128 take it.
    void ApplyRomanFamily(const TCharStyleChange& change, long start, long end);
    void WholeParagraphs(long& start, long& end) const;
    // FixSpaceAfter at start and at every paragraph start after it up to end.
    void FixSpacesAfter(long start, long end);
    void ShiftParagraphs(long start, long end, int32_t step);

    int fBaseSize;
};
