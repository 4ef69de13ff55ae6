/*
 * Stateless tables and arithmetic for the double-byte encodings: the script of each charset, the
 * lead and trail byte ranges per script, the JIS escape rows and the code conversions. Codes are
 * held as lead byte × 256 + trail byte, and Code builds them with each byte masked to eight bits.
 */
#include "editor/foundation/text/double_byte_codes.h"

#include "editor/foundation/text/script_services.h"

namespace {

// Rows are zero-padded to seven bytes, so each is a zero-terminated string of at most six bytes.
const char kJISEscapes[11][7] = {
    {0x0A},
    {0x1B, 0x24, 0x40},
    {0x1B, 0x24, 0x42},
    {0x1B, 0x24, 0x40, 0x1B, 0x24, 0x42},
    {0x1B, 0x24, 0x28, 0x44},
    {0x1B, 0x28, 0x4A},
    {0x1B, 0x28, 0x48},
    {0x1B, 0x28, 0x42},
    {0x1B, 0x28, 0x49},
    {0x0E},
    {0x0F},
};

uint16_t Code(int high, int low) { return uint16_t(((high & 0xFF) << 8) | (low & 0xFF)); }

}  // namespace

int16_t SDoubleByteCodes::CharsetToScript(int32_t charset) {
    switch (charset) {
    // Charset 2 maps to the Japanese script along with the named Japanese charsets; any unlisted
    // charset is Roman.
    case 2:
    case kJISCharset:
    case kShiftJISCharset:
    case kEUCJPCharset: return kJapaneseScript;
    case kEUCKRCharset: return kKoreanScript;
    case kBig5Charset:
    case kTradChineseCharset: return kTradChineseScript;
    case kGB2312Charset: return kSimpChineseScript;
    default: return kRomanScript;
    }
}

int SDoubleByteCodes::IsDoubleByteScript(int16_t script) {
    return script == kJapaneseScript || script == kTradChineseScript || script == kKoreanScript ||
           script == kSimpChineseScript;
}

int SDoubleByteCodes::IsLeadByte(unsigned char b, int16_t script) {
    switch (script) {
    case kJapaneseScript: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case kTradChineseScript:
    case kKoreanScript:
    case kSimpChineseScript: return b >= 0xA1 && b <= 0xFE;
    // Roman and any other script have no lead bytes, so every byte reads alone.
    default: return 0;
    }
}

int SDoubleByteCodes::IsTrailByte(unsigned char b, int16_t script) {
    switch (script) {
    case kJapaneseScript: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case kTradChineseScript: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    case kKoreanScript:
    case kSimpChineseScript: return b >= 0xA1 && b <= 0xFE;
    default: return 0;
    }
}

const char* SDoubleByteCodes::GetJISEscape(int row) {
    static const char kNone[7] = {0};
    if (row < 0 || row > 10)
        return kNone;
    return kJISEscapes[row];
}

uint16_t SDoubleByteCodes::JISToShiftJIS(uint16_t code) {
    int j1 = code >> 8, j2 = code & 0xFF;
    // Two JIS rows share one Shift_JIS lead byte. 0x3021 gives s1 = (0x30 + 1) / 2 + 0x70 = 0x88,
    // and its even row takes trail 0x21 + 0x7E = 0x9F, giving 0x889F. The odd row 0x2121 gives
    // 0x81 and 0x21 + 0x1F = 0x40, giving 0x8140.
    int s1 = (j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0);
    int s2 = j2 + ((j1 & 1) ? (j2 <= 0x5F ? 0x1F : 0x20) : 0x7E);
    return Code(s1, s2);
}

uint16_t SDoubleByteCodes::ShiftJISToJIS(uint16_t code) {
    int s1 = code >> 8, s2 = code & 0xFF;
    // Reverses the pairing, where a trail below 0x9F marks the odd row: 0x889F gives (0x88 − 0x70)
    // × 2 = 0x30 and 0x9F − 0x7E = 0x21, back to 0x3021.
    int j1 = (s1 - (s1 < 0xA0 ? 0x70 : 0xB0)) * 2 - (s2 < 0x9F ? 1 : 0);
    int j2 = s2 - (s2 < 0x9F ? (s2 <= 0x7F ? 0x1F : 0x20) : 0x7E);
    return Code(j1, j2);
}

// Adding 0x80 and keeping eight bits flips the top bit of each byte, so the same formula serves
// both ways: 0x3021 becomes 0xB0A1, and 0xB0A1 becomes 0x3021.
uint16_t SDoubleByteCodes::JISToEUC(uint16_t code) { return Code((code >> 8) + 0x80, code + 0x80); }

uint16_t SDoubleByteCodes::EUCToJIS(uint16_t code) { return Code((code >> 8) + 0x80, code + 0x80); }
