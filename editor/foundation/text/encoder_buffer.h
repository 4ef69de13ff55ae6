#pragma once
// The character-set filter of a document's stream: on the way in it joins byte pairs into runes
// and turns ISO-2022-JP and EUC-JP into Shift_JIS; on the way out it splits runes and converts
// back, writing the ISO-2022-JP escape sequences.

#include <cstdint>

#include "editor/foundation/text/stream_buffer.h"

class TEncoderBuffer : public TStreamBuffer {
public:
    explicit TEncoderBuffer(int charset);
    ~TEncoderBuffer() override;

    void PutBack(int c) override;
    int IsOpen() override;
    // Ends ISO-2022-JP output in the single-byte set.
    void FinishOutput() override;
    int DoGetChar() override;
    int DoAdvanceAndPeek() override;
    int DoPeekChar() override;
    int DoPutChar(int c) override;

    int charset;
    int doubleByte;
    int jisMode;
    int lastEscape;

private:
    int ReadJIS(int c);
    int ReadEUC(int c);
    int ReadPair(int c, int script);
    // Consumes the peeked second byte of a pair and answers the pair as one code.
    uint16_t TakePair(int first, int second);
    void WriteEscape(int index);
    void WriteByte(int b) { next->PutChar(b & 0xFF); }

    // Bytes the last character took in the next buffer (escapes not counted), so that a
    // single-shift katakana steps back whole.
    int lastLength;
};
