#pragma once
// TFaceGapTextIter, the measuring walk the formatter drives: characters one by one or in
// chunks (the stretches a line may not break inside), each measured in the font of its
// character-style run, with a face override added to every font when one is set.

#include <cstdint>

#include "editor/editing/layout/line_mark.h"
#include "editor/model/text/char_style.h"

class TElementMark;
class TFont;
class TText;

// Answered at the end of the range.
constexpr unsigned short kFaceIterEnd = 0xFFFF;

// A chunk ends before 0, 8 to 13, 32, every character of 256 or more and every embedded element.
inline bool EndsChunk(unsigned short c) { return c == 0 || (c >= 8 && c <= 13) || c == 32 || c >= 256; }

class TFaceGapTextIter {
public:
    // Offsets outside the text are clamped into 0 .. its length.
    TFaceGapTextIter(TText* text, long start, long end, int32_t faceOverride = 0);

    void Reset(long start, long end);
    // The next character (kFaceIterEnd at the end) with its width; the metrics take the
    // font's ascent and height, or the element's for an embedded element.
    unsigned short NextChar(int32_t& width, TLineMetrics& metrics);
    // The next chunk's first character and the chunk's total width: a character that does not
    // end a chunk is measured with all that follow up to the next chunk end.
    unsigned short NextChunk(int32_t& width, TLineMetrics& metrics);
    // Back to the start of the last character or chunk.
    void Unget() { fOffset = fChunkStart; }
    long GetOffset() const { return fOffset; }
    long GetChunkStart() const { return fChunkStart; }
    // The element mark of the last character when it was one, else null.
    TElementMark* GetElementMark() const { return fMark; }
    // The font in force at the last character.
    TFont* GetFont() const { return fFont; }
    const TStyleRefPair& GetStyle() const { return fStyle; }

    // The width of one character in the font, embedded elements and line breaks aside.
    static int32_t CharWidth(TFont* font, unsigned short c);

private:
    // The font of the run holding offset, following the runs.
    void FollowRuns(long offset);
    // The element mark at the offset when the character there stands for one.
    TElementMark* MarkAt(long offset) const;
    int32_t MeasureOne(long offset, unsigned short c, TLineMetrics& metrics);

    TText* fText;
    long fOffset = 0;
    long fEnd = 0;
    long fChunkStart = 0;
    long fRunEnd = -1;
    int32_t fFaceOverride;
    unsigned short fEmbeddingChar;
    TFont* fFont = nullptr;
    TStyleRefPair fStyle;
    TElementMark* fMark = nullptr;
};
