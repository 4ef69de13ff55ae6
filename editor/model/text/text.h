#pragma once
// TText: 16-bit character storage that always ends in one terminating 0, with a base character
// style, a base paragraph style and a tab interval; TGapText keeps the characters of editable
// texts in a gap buffer. Offsets count from 0; the length counts the terminator.

#include <climits>
#include <cstdint>

#include "editor/foundation/objects/object.h"
#include "editor/model/text/char_style.h"

struct TAttributeChange;
class TElementMark;
class TFont;
class TIterator;
class TLineHeight;
class TOutputStream;
class TParaStyleValues;
class TTextIter;

// Character classes of the text model.
inline bool IsParaSeparator(unsigned short c) { return c == 0 || c == 10; }
inline bool IsLineBreakChar(unsigned short c) { return c == 0 || c == 10 || c == 12 || c == 13; }
bool IsWordChar(unsigned short c);
// A new block (malloc) of capacity characters, at least n + 1, holding the first n of s and a
// terminator after them unless the last of them is one; length gets the count held.
unsigned short* NewTerminatedChars(const unsigned short* s, long n, long capacity, long& length);
// Ends a measuring run.
inline bool IsBreakChar(unsigned short c) { return c == 0 || (c >= 8 && c <= 13) || c == 32 || c >= 256; }

class TText : public TObject {
public:
    TText();
    ~TText() override;

    TObject* Clone() const override;
    int IsEqual(const TObject* other) const override;
    int Compare(const TObject* other) const override;

    virtual TText* CopyRange(long start, long end) const;
    virtual void Dump(TOutputStream& out) const;
    void ReplaceWithChar(unsigned short ch, long start, long end) { Replace(start, end, &ch, 1); }
    virtual int DeleteRange(long start, long end);
    void ReplaceWithString(const unsigned short* s, long start, long end);
    void ReplaceWithText(const TText* t, long start, long end);
    // The whole of target becomes start .. end of this text.
    void CopyRangeInto(TText* target, long start, long end) const;
    // A new zero-terminated string the caller frees; NULL for an empty range. Mode 0 copies, 1
    // swaps LF and CR, any other turns CR into LF.
    unsigned short* CopyWideText(long start, long end, int mode) const;
    // Single-byte characters as one byte, the others as two (high byte first).
    char* CopyNarrowText(long start, long end, int mode) const;
    // The whole text in one buffer shared by all texts, valid until the next call.
    const char* GetNarrowText() const;
    virtual const unsigned short* GetBuffer() = 0;
    virtual void InsertChar(long offset, unsigned short ch) = 0;
    virtual void SetText(const char* s, long n);
    virtual long GetLength() const = 0;
    // The terminator, 0, outside the text.
    virtual unsigned short GetChar(long offset) const = 0;

    // Walks start .. end (raised to 0, lowered to the length); the caller deletes it.
    virtual TTextIter* NewIterator(long start, long end) = 0;
    virtual long GetCharStyleAt(long offset, TStyleRefPair& out) const;
    virtual long GetParaStyleAt(long offset, TStyleRefPair& out) const;
    virtual long GetParaKindRun(long offset, int& kind) const;
    virtual long FindWordStartBefore(long offset) const;
    virtual long FindWordStartAfter(long offset) const;
    long FindLineBreakBefore(long offset) const;
    long FindLineBreakAfter(long offset) const;
    virtual long FindParaBreakBefore(long offset) const;
    virtual long FindParaBreakAfter(long offset) const;
    virtual void ClearStyleToUse() {}
    virtual int GetStyleToUse(TStyleRefPair& out, long& offset) const { return 0; }
    virtual int GetAlignment(long start, long end, int& alignment) const;
    virtual void ApplyCharStyleChange(int32_t kind, long start, long end, const TFontSpec& spec,
                                      const TAttributeChange* change);
    virtual void ApplyParaStyleChange(int32_t mask, long start, long end, const TParaStyleValues& values,
                                      const TAttributeChange* change);
    virtual void GetCharStyleRefs(TStyleRefPair& out, long offset) const { GetCharStyleAt(offset, out); }
    virtual void GetParaStyleRefs(TStyleRefPair& out, long offset) const { GetParaStyleAt(offset, out); }
    virtual TElementMark* GetMarkAt(long offset) const { return nullptr; }
    virtual unsigned short GetEmbeddingChar() const { return 0; }
    virtual int IsEmbeddingAt(long offset) const { return 0; }
    virtual long CountMarks() const { return 0; }
    // A new empty text of the same class.
    virtual TText* NewText(long capacity) const = 0;
    virtual void CopyChars(unsigned short* dst, long start, long end) const = 0;
    virtual void Replace(long start, long end, const unsigned short* src, long count) = 0;
    virtual void ReplaceFromText(long start, long end, const TText* src, long from, long to) = 0;

    int IsEmpty() const { return GetLength() == 1; }
    int HasTerminator() const { return GetLength() > 0 && GetChar(GetLength() - 1) == 0; }
    void EnsureTerminator();
    void AppendChar(unsigned short ch);
    void DeleteAll() { DeleteRange(0, GetLength() - 1); }
    int IsParaStart(long offset) const { return offset <= 0 || IsParaSeparator(GetChar(offset - 1)); }
    int IsParaEnd(long offset) const { return offset >= GetLength() || IsParaSeparator(GetChar(offset)); }
    void GetWordRange(long offset, long& start, long& end) const;
    void GetParagraphRange(long offset, long& start, long& end) const;
    void SetTabInterval(long interval) { fTabInterval = interval; }
    long GetTabInterval() const { return fTabInterval; }
    void SetFontID(int16_t family, TFont* font, long start, long end);

    const TStyleRefPair& GetBaseCharStyle() const { return fBaseChar; }
    const TStyleRefPair& GetBaseParaStyle() const { return fBaseParaStyle; }

protected:
    TStyleRefPair fBaseChar;
    TStyleRefPair fBaseParaStyle;
    long fTabInterval;
};

// The capacity an edit grows a text of n characters to.
inline long GrowCapacity(long n) { return n <= 1024 ? 2 * n : n + n / 2; }

class TGapText : public TText {
public:
    explicit TGapText(long capacity);
    TGapText(const unsigned short* s, long n);
    TGapText(const char* s, long n);
    ~TGapText() override;
    TGapText(const TGapText&) = delete;
    TGapText& operator=(const TGapText&) = delete;

    long GetClassID() const override { return 5; }

    const unsigned short* GetBuffer() override;
    void InsertChar(long offset, unsigned short ch) override;
    long GetLength() const override { return fLength; }
    unsigned short GetChar(long offset) const override {
        if (offset < 0 || offset >= fLength)
            return 0;
        return fChars[offset < fGapStart ? offset : offset + fGapSize];
    }
    TTextIter* NewIterator(long start, long end) override;
    long FindParaBreakBefore(long offset) const override;
    long FindParaBreakAfter(long offset) const override;
    TText* NewText(long capacity) const override { return new TGapText(capacity); }
    void CopyChars(unsigned short* dst, long start, long end) const override;
    void Replace(long start, long end, const unsigned short* src, long count) override;
    void ReplaceFromText(long start, long end, const TText* src, long from, long to) override;

    // Characters start .. end - 1 side by side: into the array when the gap is not in the way,
    // else into *block, which the caller frees (free) at the end. NULL for a bad range.
    const unsigned short* GetCharPointer(unsigned short** block, long start, long end);
    // Plain-text line ends: one line end becomes CR, an empty line one LF.
    void ConvertLineEnds();
    long GetCapacity() const { return fCapacity; }
    long GetGapStart() const { return fGapStart; }

protected:
    // Checks and settles a replacement's arguments: an end at the length keeps the terminator,
    // a count of -1 is src's length. False when there is nothing to do.
    bool SettleReplace(long& start, long& end, const unsigned short* src, long& count) const;

private:
    void Init(const unsigned short* s, long n, long capacity);
    void MoveGap(long to);
    // Reallocates to capacity with the gap at gapStart.
    void Reallocate(long capacity, long gapStart);
    void ShrinkIfSparse();

    long fCapacity = 0;
    long fLength = 0;
    long fGapStart = 0;
    long fGapSize = 0;
    unsigned short* fChars = nullptr;
    // The characters are a mapping of their own (a long text), not a block of the heap.
    bool fMapped = false;
};
