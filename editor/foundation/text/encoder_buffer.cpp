/*
 * Sits between a byte stream (next) and the editor's reader and writer, turning each file charset
 * into the editor's characters and back. On reading, JIS and EUC-JP double-byte text becomes
 * Shift_JIS codes, and other double-byte charsets give lead and trail as one code above 255. UTF-8
 * runes up to 0xFF come back as single bytes, while larger ones yield '&' and then the rest of a
 * reference string. Writing reverses this, adding JIS escapes only when the set changes. Peeks
 * read and then put back, so lastLength and lastFromReference must describe the read just made.
 */
#include "editor/foundation/text/encoder_buffer.h"

#include <cstring>

#include "editor/foundation/text/script_services.h"

namespace {

constexpr int kESC = 0x1B;
constexpr int kShiftOut = 0x0E;
constexpr int kShiftIn = 0x0F;
constexpr int kSingleShift2 = 0x8E;

// Escape rows written: the double-byte set, ASCII and half-width katakana.
constexpr int kEscapeDoubleByte = 2;
constexpr int kEscapeASCII = 7;
constexpr int kEscapeKatakana = 8;

// The set that the latest escape or shift byte chose while reading a JIS stream.
enum { kJISSingleByte = 0, kJISKatakana = 1, kJISDoubleByte = 2 };

bool InJISRange(int b) { return b >= 0x21 && b <= 0x7E; }
bool InEUCRange(int b) { return b >= 0xA0 && b <= 0xFE; }

}  // namespace

TEncoderBuffer::TEncoderBuffer(int charset)
    : TStreamBuffer(0, nullptr, 0, 0), charset(charset == 2 ? kShiftJISCharset : charset), doubleByte(0),
      jisMode(kJISSingleByte), lastEscape(kEscapeASCII), lastLength(1), referenceAt(0),
      lastFromReference(false) {
    characterMode = 1;
}

TEncoderBuffer::~TEncoderBuffer() = default;

int TEncoderBuffer::IsOpen() { return next && next->IsOpen(); }

void TEncoderBuffer::PutBack(int) {
    // Undoes only the last read: a character from the reference steps back one place, and any
    // other steps the stream back by the one or two bytes it used.
    if (lastFromReference)
        referenceAt--;
    else if (next)
        next->Seek(-lastLength, 1);
}

void TEncoderBuffer::FinishOutput() {
    // Ends a JIS stream in ASCII; lastEscape leaves ASCII only when WriteEscape has written a
    // sequence.
    if (next && lastEscape != kEscapeASCII) {
        const char* sequence = TScriptServices::Get().GetJISEscape(kEscapeASCII);
        next->Write(sequence, static_cast<int>(std::strlen(sequence)));
        lastEscape = kEscapeASCII;
    }
}

uint16_t TEncoderBuffer::TakePair(int first, int second) {
    // The second byte was only peeked, so it is consumed here; lastLength 2 lets PutBack undo the
    // pair.
    next->GetChar();
    doubleByte = 1;
    lastLength = 2;
    return static_cast<uint16_t>((first << 8) | second);
}

int TEncoderBuffer::ReadJIS(int c) {
    for (;;) {
        while (c == kESC) {
            int kind = next->GetChar();
            // The kind byte is consumed; only a recognised follower is consumed with it and
            // changes the mode.
            if (kind == '$' || kind == '&' || kind == '(') {
                int follower = next->PeekChar();
                if ((kind == '$' || kind == '&') && (follower == '@' || follower == 'B')) {
                    jisMode = kJISDoubleByte;
                    next->GetChar();
                } else if (kind == '(' && (follower == 'B' || follower == 'H' || follower == 'J')) {
                    jisMode = kJISSingleByte;
                    next->GetChar();
                } else if (kind == '(' && follower == 'I') {
                    jisMode = kJISKatakana;
                    next->GetChar();
                }
                // Any other follower is read again as text.
            }
            c = next->GetChar();
        }
        if (c == -1)
            return -1;
        // Shift bytes switch between single-byte and katakana modes and are themselves dropped.
        if (jisMode == kJISSingleByte && c == kShiftOut) {
            jisMode = kJISKatakana;
            c = next->GetChar();
            continue;
        }
        if (jisMode == kJISKatakana && c == kShiftIn) {
            jisMode = kJISSingleByte;
            c = next->GetChar();
            continue;
        }
        break;
    }
    // A pair is taken only when both bytes lie in 0x21–0x7E, so 0x30 0x21 reads as Shift_JIS
    // 0x889F; a lone byte is returned as it is and the mode stays double-byte.
    if (jisMode == kJISDoubleByte && InJISRange(c)) {
        int second = next->PeekChar();
        return InJISRange(second) ? TScriptServices::Get().JISToShiftJIS(TakePair(c, second)) : c;
    }
    // Katakana bytes 0x21–0x5F gain the top bit and become 0xA1–0xDF, the range DoPutChar writes
    // back as half-width katakana.
    if (jisMode == kJISKatakana && c >= 0x21 && c <= 0x5F)
        return c | 0x80;
    // A line end or other control byte ends a double-byte run.
    jisMode = kJISSingleByte;
    return c;
}

int TEncoderBuffer::ReadEUC(int c) {
    if (InEUCRange(c)) {
        int second = next->PeekChar();
        // 0xB0 0xA1 reads as JIS 0x3021 and then as Shift_JIS 0x889F.
        return InEUCRange(second) ? TScriptServices::Get().EUCToShiftJIS(TakePair(c, second)) : c;
    }
    if (c == kSingleShift2) {
        int second = next->PeekChar();
        // A single-shift byte before 0xA1–0xDF yields that byte alone, with lastLength 2 so that
        // PutBack also restores the shift byte.
        if (second >= 0xA1 && second <= 0xDF) {
            next->GetChar();
            lastLength = 2;
            return second;
        }
    }
    return c;
}

int TEncoderBuffer::ReadPair(int c, int script) {
    TScriptServices& scripts = TScriptServices::Get();
    if (scripts.IsLeadByte(static_cast<unsigned char>(c), static_cast<int16_t>(script))) {
        int second = next->PeekChar();
        // second is checked against −1 before the cast, since end of stream cast to unsigned char
        // would be 0xFF.
        if (second != -1 &&
            scripts.IsTrailByte(static_cast<unsigned char>(second), static_cast<int16_t>(script)))
            return TakePair(c, second);
    }
    return c;
}

// A malformed sequence reads its first byte as the Latin-1 rune and goes on after it.
int TEncoderBuffer::ReadUTF8(int c) {
    // count is the number of continuation bytes the lead byte calls for; 0xC0, 0xC1 and 0xF5
    // upward read as single bytes.
    int count = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (count == 0)
        return c;
    // The second byte's range also shuts out overlong forms, surrogates and codes past U+10FFFF.
    int low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    int high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    long code = c & (0x3F >> count);
    for (int taken = 0; taken < count; taken++) {
        int b = next->PeekChar();
        // Bytes are peeked before being taken, so a failing byte stays in the stream and only the
        // ones already taken are stepped back.
        if (b < low || b > high) {
            if (taken)
                next->Seek(-taken, 1);
            return c;
        }
        next->GetChar();
        code = code << 6 | (b & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    lastLength = count + 1;
    // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, returned as one character; E2 82 AC gives 0x20AC, which
    // is too large and becomes a reference.
    if (code <= 0xFF)
        return int(code);
    reference = UnheldCharacterMark(code);
    // The '&' is returned now, and the reference is served from its second character on.
    referenceAt = 1;
    lastFromReference = true;
    return '&';
}

int TEncoderBuffer::DoGetChar() {
    doubleByte = 0;
    lastLength = 1;
    // A pending reference is served before any new byte is read.
    if (referenceAt < reference.size()) {
        lastFromReference = true;
        return reference[referenceAt++];
    }
    lastFromReference = false;
    reference.clear();
    referenceAt = 0;
    if (!next)
        return -1;
    int c = next->GetChar();
    if (c == -1)
        return -1;
    // UTF-8 is decoded even in raw mode.
    if (charset == kUTF8Charset)
        return ReadUTF8(c);
    TScriptServices& scripts = TScriptServices::Get();
    bool raw = scripts.GetRawDoubleByte();
    if (!raw && charset == kJISCharset)
        return ReadJIS(c);
    if (!raw && charset == kEUCJPCharset)
        return ReadEUC(c);
    int script = scripts.CharsetToScript(charset);
    // In raw mode, JIS and EUC-JP bytes pass as Japanese lead and trail pairs without conversion.
    if (charset == kShiftJISCharset || (raw && (charset == kJISCharset || charset == kEUCJPCharset)) ||
        script == kTradChineseScript || script == kKoreanScript || script == kSimpChineseScript)
        return ReadPair(c, script);
    return c;
}

int TEncoderBuffer::DoPeekChar() {
    if (!next)
        return -1;
    // Checks for the end first, so nothing is read and put back at the end of input.
    if (referenceAt >= reference.size() && next->PeekChar() == -1)
        return -1;
    int c = DoGetChar();
    if (c == -1)
        return -1;
    // Set from the value, so any code above 255 counts as double-byte.
    doubleByte = c >= 256;
    PutBack(c);
    return c;
}

int TEncoderBuffer::DoAdvanceAndPeek() {
    // Consumes the current character, then peeks at the one after it.
    DoGetChar();
    return DoPeekChar();
}

void TEncoderBuffer::WriteEscape(int index) {
    TScriptServices& scripts = TScriptServices::Get();
    // Escapes are written only when script services' current charset is JIS outside raw mode, and
    // only when the set changes.
    if (scripts.GetRawDoubleByte() || scripts.GetCurrentCharset() != kJISCharset || index == lastEscape)
        return;
    const char* sequence = scripts.GetJISEscape(index);
    next->Write(sequence, static_cast<int>(std::strlen(sequence)));
    lastEscape = index;
}

int TEncoderBuffer::DoPutChar(int c) {
    if (!next)
        return -1;
    int rune = c & 0xFFFF;
    // In UTF-8 only 0x80–0xFF need more than one byte here; lower values fall through to a single
    // byte.
    if (charset == kUTF8Charset && rune >= 0x80 && rune <= 0xFF) {
        PutUTF8(rune, [this](int b) { WriteByte(b); });
        return c;
    }
    TScriptServices& scripts = TScriptServices::Get();
    // Raw mode writes a code above 255 as its high byte and then its low byte, unconverted.
    if (scripts.GetRawDoubleByte()) {
        if (rune >= 256)
            WriteByte(rune >> 8);
        WriteByte(rune);
        return c;
    }
    if (rune >= 256) {
        // 0x889F is written as JIS 0x30 0x21 after the double-byte escape, or as EUC-JP 0xB0 0xA1.
        int code = rune;
        if (charset == kJISCharset) {
            WriteEscape(kEscapeDoubleByte);
            code = scripts.ShiftJISToJIS(static_cast<uint16_t>(rune));
        } else if (charset == kEUCJPCharset) {
            code = scripts.ShiftJISToEUC(static_cast<uint16_t>(rune));
        }
        WriteByte(code >> 8);
        WriteByte(code);
        return c;
    }
    if (scripts.GetCurrentScript() == kJapaneseScript) {
        if (rune >= 0xA1 && rune <= 0xDF) {
            WriteEscape(kEscapeKatakana);
            if (charset == kJISCharset) {
                // JIS katakana takes the top bit off again, so 0xB1 becomes 0x31.
                WriteByte(rune - 0x80);
            } else if (charset == kEUCJPCharset) {
                // EUC-JP katakana is the single-shift byte followed by the byte itself.
                WriteByte(kSingleShift2);
                WriteByte(rune);
            } else {
                WriteByte(rune);
            }
            return c;
        }
        // Any other character in the Japanese script returns a JIS stream to ASCII before it is
        // written.
        WriteEscape(kEscapeASCII);
    }
    WriteByte(rune);
    return c;
}
