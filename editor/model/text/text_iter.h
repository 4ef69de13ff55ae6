#pragma once
// Text iterators: walk a text character by character or by measuring run and measure widths
// with the fonts in force; the line formatters and the text painter drive them.

#include <cstdint>

#include "editor/model/text/char_style.h"

class TElementMark;
class TFont;
class TLineHeight;
class TText;

// Answered at the end of the range.
constexpr unsigned short kEndOfText = 0xFFFF;

class TTextIter {
public:
    TTextIter(TText* text, long start, long end);
    virtual ~TTextIter() = default;

    // The next character; width and height, when given, receive its measure.
    virtual unsigned short Next(int* width, TLineHeight* height) = 0;
    // The next measuring run (a break character alone, or the characters up to the next place a
    // line may break); answers its last character.
    virtual unsigned short NextRun(int* width, TLineHeight* height) = 0;
    virtual void Reset(TText* text, long start, long end);
    long GetOffset() const { return fOffset; }
    long GetLastOffset() const { return fLastOffset; }
    virtual TElementMark* GetMark() const { return nullptr; }
    virtual void GetStyleRefs(TStyleRefPair& out) const;
    virtual void SetOffset(long offset) { fOffset = offset; }
    void StepBack() { fOffset = fLastOffset; }

protected:
    long fOffset;
    long fEnd;
    long fLastOffset;
    TText* fText;
};

// Measures every character with the font of the text's character style at offset 0.
class TCheapTextIter : public TTextIter {
public:
    TCheapTextIter(TText* text, long start, long end);

    unsigned short Next(int* width, TLineHeight* height) override;
    unsigned short NextRun(int* width, TLineHeight* height) override;

private:
    TFont* fFont;
};

// Measures with the font of each character-style run. Embedded elements measure through their
// marks, which the element layer sizes; until then they measure as characters.
class TGapTextIter : public TTextIter {
public:
    TGapTextIter(TText* text, long start, long end);

    unsigned short Next(int* width, TLineHeight* height) override;
    unsigned short NextRun(int* width, TLineHeight* height) override;
    TElementMark* GetMark() const override { return fMark; }
    void GetStyleRefs(TStyleRefPair& out) const override { out = fStyle; }
    void SetOffset(long offset) override;

protected:
    TFont* CurrentFont() const;

private:
    void RefreshStyle();

    long fNextStyleChange;
    unsigned short fEmbeddingChar;
    TStyleRefPair fStyle;
    TElementMark* fMark = nullptr;
};
