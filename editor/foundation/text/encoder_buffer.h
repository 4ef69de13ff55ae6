#pragma once
// The character-set filter of a document's stream: on the way in it joins byte pairs into runes
// and turns ISO-2022-JP and EUC-JP into Shift_JIS; on the way out it splits runes and converts
// back, writing the ISO-2022-JP escape sequences. UTF-8 is read into the Latin runes, a character
// beyond them as its numeric character reference, and runes 128-255 are written as UTF-8.

#include <cstdint>
#include <string>

#include "editor/foundation/text/stream_buffer.h"

// Hands put the UTF-8 bytes of a code point from U+0080 to U+10FFFF.
template <class Put>
void PutUTF8(long code, Put put) {
    constexpr int kLeadBits[] = {0, 0xC0, 0xE0, 0xF0};
    int count = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    put(kLeadBits[count] | int(code >> (6 * count)));
    for (int shift = 6 * (count - 1); shift >= 0; shift -= 6)
        put(0x80 | int((code >> shift) & 0x3F));
}

// A character the page's 8-bit runes cannot hold is read as "&#0", its decimal code and ";". The
// leading zero tells it from a reference the page spelled out as text (a "&amp;#8212;" or one in a
// script), which is written back as it was; this one is written as the character, or as a
// reference where the code page has no place for it.
inline std::string UnheldCharacterMark(long code) { return "&#0" + std::to_string(code) + ";"; }

// The code of the mark at text (of length characters), and its length; 0 when there is none.
template <class Char>
int32_t UnheldCharacterMarkAt(const Char* text, int32_t length, long* code) {
    if (length < 5 || text[0] != '&' || text[1] != '#' || text[2] != '0' || text[3] < '1' || text[3] > '9')
        return 0;
    long value = 0;
    int32_t i = 3;
    for (; i < length && i < 11 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i >= length || text[i] != ';' || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return i + 1;
}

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
    int ReadUTF8(int c);
    // Consumes the peeked second byte of a pair and answers the pair as one code.
    uint16_t TakePair(int first, int second);
    void WriteEscape(int index);
    void WriteByte(int b) { next->PutChar(b & 0xFF); }

    // Bytes the last character took in the next buffer (escapes not counted), so that a
    // single-shift katakana steps back whole.
    int lastLength;
    // The reference "&#N;" of a decoded character the Latin runes cannot hold, handed out one
    // character at a time.
    std::string reference;
    size_t referenceAt;
    bool lastFromReference;
};
