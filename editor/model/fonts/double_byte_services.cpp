/*
 * Converts characters between half and full width for the four double-byte scripts. Single bytes
 * map to full-width codes through per-script tables indexed by byte, and each toggle recognises
 * codes in either width and turns them into the other. ConvertWidths runs the enabled toggles over
 * a buffer, and IsWidthVariant uses the same ranges to decide whether a search must also match a
 * character's other width. Word classes and line-break classes read the current script, while the
 * width services take the script or charset as an argument.
 */
#include "editor/model/fonts/double_byte_services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "editor/model/fonts/script_system.h"

namespace {

// Full-width forms of the bytes 32 to 128, by script, from each script's code chart.
constexpr uint16_t kJapaneseWidths[97] = {
    0x8140, 0x8149, 0x814A, 0x8194, 0x8190, 0x8193, 0x8195, 0x818C, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258,
    0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265,
    0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270, 0x8271, 0x8272,
    0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x815F, 0x816E, 0x814F, 0x8151, 0x814D,
    0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D,
    0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A,
    0x816F, 0x8162, 0x8170, 0x8160, 0x0000, 0x0000};
constexpr uint16_t kTradChineseWidths[97] = {
    0xA140, 0xA149, 0xA1A8, 0xA1AD, 0xA243, 0xA248, 0xA1AE, 0xA1A6, 0xA15D, 0xA15E, 0xA1AF, 0xA1CF, 0xA141,
    0xA1D0, 0xA144, 0xA241, 0xA2AF, 0xA2B0, 0xA2B1, 0xA2B2, 0xA2B3, 0xA2B4, 0xA2B5, 0xA2B6, 0xA2B7, 0xA2B8,
    0xA147, 0xA146, 0xA1D5, 0xA1D7, 0xA1D6, 0xA148, 0xA249, 0xA2CF, 0xA2D0, 0xA2D1, 0xA2D2, 0xA2D3, 0xA2D4,
    0xA2D5, 0xA2D6, 0xA2D7, 0xA2D8, 0xA2D9, 0xA2DA, 0xA2DB, 0xA2DC, 0xA2DD, 0xA2DE, 0xA2DF, 0xA2E0, 0xA2E1,
    0xA2E2, 0xA2E3, 0xA2E4, 0xA2E5, 0xA2E6, 0xA2E7, 0xA2E8, 0xA165, 0xA242, 0xA166, 0xA173, 0xA1C4, 0xA1A5,
    0xA2E9, 0xA2EA, 0xA2EB, 0xA2EC, 0xA2ED, 0xA2EE, 0xA2EF, 0xA2F0, 0xA2F1, 0xA2F2, 0xA2F3, 0xA2F4, 0xA2F5,
    0xA2F6, 0xA2F7, 0xA2F8, 0xA2F9, 0xA2FA, 0xA2FB, 0xA2FC, 0xA2FD, 0xA2FE, 0xA340, 0xA341, 0xA342, 0xA343,
    0xA161, 0xA155, 0xA162, 0xA1E3, 0x0000, 0x0000};
// KS C 5601 and GB 2312 share row 3 for ASCII.
constexpr uint16_t kKoreanWidths[97] = {
    0xA1A1, 0xA3A1, 0xA3A2, 0xA3A3, 0xA3A4, 0xA3A5, 0xA3A6, 0xA3A7, 0xA3A8, 0xA3A9, 0xA3AA, 0xA3AB, 0xA3AC,
    0xA3AD, 0xA3AE, 0xA3AF, 0xA3B0, 0xA3B1, 0xA3B2, 0xA3B3, 0xA3B4, 0xA3B5, 0xA3B6, 0xA3B7, 0xA3B8, 0xA3B9,
    0xA3BA, 0xA3BB, 0xA3BC, 0xA3BD, 0xA3BE, 0xA3BF, 0xA3C0, 0xA3C1, 0xA3C2, 0xA3C3, 0xA3C4, 0xA3C5, 0xA3C6,
    0xA3C7, 0xA3C8, 0xA3C9, 0xA3CA, 0xA3CB, 0xA3CC, 0xA3CD, 0xA3CE, 0xA3CF, 0xA3D0, 0xA3D1, 0xA3D2, 0xA3D3,
    0xA3D4, 0xA3D5, 0xA3D6, 0xA3D7, 0xA3D8, 0xA3D9, 0xA3DA, 0xA3DB, 0xA1AC, 0xA3DD, 0xA3DE, 0xA3DF, 0xA3E0,
    0xA3E1, 0xA3E2, 0xA3E3, 0xA3E4, 0xA3E5, 0xA3E6, 0xA3E7, 0xA3E8, 0xA3E9, 0xA3EA, 0xA3EB, 0xA3EC, 0xA3ED,
    0xA3EE, 0xA3EF, 0xA3F0, 0xA3F1, 0xA3F2, 0xA3F3, 0xA3F4, 0xA3F5, 0xA3F6, 0xA3F7, 0xA3F8, 0xA3F9, 0xA3FA,
    0xA3FB, 0xA3FC, 0xA3FD, 0xA2A6, 0x0000, 0x0000};
constexpr uint16_t kSimpChineseWidths[97] = {
    0xA1A1, 0xA3A1, 0xA3A2, 0xA3A3, 0xA1E7, 0xA3A5, 0xA3A6, 0xA3A7, 0xA3A8, 0xA3A9, 0xA3AA, 0xA3AB, 0xA3AC,
    0xA3AD, 0xA3AE, 0xA3AF, 0xA3B0, 0xA3B1, 0xA3B2, 0xA3B3, 0xA3B4, 0xA3B5, 0xA3B6, 0xA3B7, 0xA3B8, 0xA3B9,
    0xA3BA, 0xA3BB, 0xA3BC, 0xA3BD, 0xA3BE, 0xA3BF, 0xA3C0, 0xA3C1, 0xA3C2, 0xA3C3, 0xA3C4, 0xA3C5, 0xA3C6,
    0xA3C7, 0xA3C8, 0xA3C9, 0xA3CA, 0xA3CB, 0xA3CC, 0xA3CD, 0xA3CE, 0xA3CF, 0xA3D0, 0xA3D1, 0xA3D2, 0xA3D3,
    0xA3D4, 0xA3D5, 0xA3D6, 0xA3D7, 0xA3D8, 0xA3D9, 0xA3DA, 0xA3DB, 0xA3DC, 0xA3DD, 0xA3DE, 0xA3DF, 0xA3E0,
    0xA3E1, 0xA3E2, 0xA3E3, 0xA3E4, 0xA3E5, 0xA3E6, 0xA3E7, 0xA3E8, 0xA3E9, 0xA3EA, 0xA3EB, 0xA3EC, 0xA3ED,
    0xA3EE, 0xA3EF, 0xA3F0, 0xA3F1, 0xA3F2, 0xA3F3, 0xA3F4, 0xA3F5, 0xA3F6, 0xA3F7, 0xA3F8, 0xA3F9, 0xA3FA,
    0xA3FB, 0xA3FC, 0xA3FD, 0xA1AB, 0x0000, 0x0000};
// Full-width forms of the half-width katakana and their punctuation, bytes 161 to 223.
constexpr uint16_t kKatakanaWidths[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

// Voiced bases take a following 0xDE mark; the semi-voiced bases 202 to 206 are a subset, so those
// take either mark.
bool IsVoicedBase(unsigned c) { return c == 179 || (c >= 182 && c <= 196) || (c >= 202 && c <= 206); }
bool IsSemiVoicedBase(unsigned c) { return c >= 202 && c <= 206; }

// The voiced form follows its base in the chart (ヴ apart); the semi-voiced form follows that.
uint16_t VoicedForm(unsigned base) { return base == 179 ? 0x8394 : kKatakanaWidths[base - 161] + 1; }
// Same lookup as VoicedForm but two codes past the base's entry; only called for semi-voiced
// bases, so base 179 never reaches it.
uint16_t SemiVoicedForm(unsigned base) { return kKatakanaWidths[base - 161] + 2; }

// Null for any script without a table, which makes GetFullWidthForm and ToggleSymbolWidth answer 0
// there.
const uint16_t* WidthRow(int16_t script) {
    switch (script) {
    case kJapaneseScript: return kJapaneseWidths;
    case kTradChineseScript: return kTradChineseWidths;
    case kKoreanScript: return kKoreanWidths;
    case kSimpChineseScript: return kSimpChineseWidths;
    default: return nullptr;
    }
}

bool In(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// ASCII punctuation, space and bytes 127 and 128 in every script; in Japanese also 161 to 165,
// whose full forms come from the katakana table.
bool IsSymbolByte(unsigned c, int16_t script) {
    return In(c, 32, 47) || In(c, 58, 64) || In(c, 91, 96) || In(c, 123, 128) ||
           (script == kJapaneseScript && In(c, 161, 165));
}

// The full-width codes that ToggleSymbolWidth tries to turn back into a byte; Korean and
// simplified Chinese share one range.
bool InFullWidthSymbols(unsigned c, int16_t script) {
    switch (script) {
    case kJapaneseScript: return In(c, 0x8140, 0x8197);
    case kTradChineseScript: return In(c, 0xA140, 0xA24E);
    case kKoreanScript:
    case kSimpChineseScript: return In(c, 0xA1A1, 0xA3AF);
    default: return false;
    }
}

// A linear scan, so cost grows with the list.
bool InList(unsigned c, std::initializer_list<unsigned> list) { return std::find(list.begin(), list.end(), c) != list.end(); }

// Shifts c by delta (16-bit wrap) when it lies in low .. high, or back when it lies in the
// shifted range.
bool Shift(unsigned short* c, unsigned low, unsigned high, unsigned delta) {
    // Example with Shift(c, 10, 20, 100): 12 becomes 112, and 112 becomes 12 again, so one call
    // serves both directions.
    if (In(*c, low, high)) {
        *c = static_cast<unsigned short>(*c + delta);
        return true;
    }
    // The shifted bounds are cut to 16 bits so a range that wraps past 0xFFFF is compared as the
    // stored value actually is.
    unsigned short lowShifted = static_cast<unsigned short>(low + delta);
    unsigned short highShifted = static_cast<unsigned short>(high + delta);
    if (In(*c, lowShifted, highShifted)) {
        *c = static_cast<unsigned short>(*c - delta);
        return true;
    }
    return false;
}

}  // namespace

// Half-width katakana bytes have full forms only in Japanese; other bytes index the script row
// from 32, so byte 65 reads entry 33, and the last two entries give 0 for bytes 127 and 128.
unsigned short GetFullWidthForm(unsigned char c, int16_t script) {
    if (c >= 161 && c <= 223)
        return script == kJapaneseScript ? kKatakanaWidths[c - 161] : 0;
    const uint16_t* row = WidthRow(script);
    return row && c >= 32 && c <= 128 ? row[c - 32] : 0;
}

// Script ranges are checked first; a code no range claims falls through to the single-byte test
// below.
int GetCharClass(unsigned short c) {
    switch (GetCurrentScript()) {
    case kJapaneseScript:
        // Only Japanese has class 2, for its single-byte katakana range.
        if (In(c, 0xA1, 0xDF)) return 2;
        if (In(c, 0x824F, 0x8258) || In(c, 0x8260, 0x8279) || In(c, 0x8281, 0x829A)) return 3;
        if (In(c, 0x829F, 0x82F1)) return 4;
        if (In(c, 0x8340, 0x8396) || c == 0x815B) return 5;
        if (c >= 0x889F) return 6;
        break;
    case kKoreanScript:
        if (In(c, 0xA3B0, 0xA3B9) || In(c, 0xA3C1, 0xA3DA) || In(c, 0xA3E1, 0xA3FA)) return 3;
        if (In(c, 0xAAA1, 0xAAF3)) return 4;
        if (In(c, 0xABA1, 0xABF6) || c == 0xA1A9) return 5;
        if (c >= 0xCAA1) return 6;
        break;
    case kTradChineseScript:
        if (In(c, 0xA2AF, 0xA2B8) || In(c, 0xA2CF, 0xA343)) return 3;
        if (c >= 0xA440) return 6;
        break;
    case kSimpChineseScript:
        if (In(c, 0xA3B0, 0xA3B9) || In(c, 0xA3C1, 0xA3DA) || In(c, 0xA3E1, 0xA3FA)) return 3;
        if (In(c, 0xA4A1, 0xA4F3)) return 4;
        if (In(c, 0xA5A1, 0xA5F6) || c == 0xA1AA) return 5;
        if (c >= 0xB0A1) return 6;
        break;
    default: break;
    }
    // Above 254 and unclaimed means class 0; below it only '_' and ASCII letters and digits are
    // class 1, so other bytes from 128 up are class 0.
    if (c > 254)
        return 0;
    return c == '_' || (c < 128 && std::isalnum(c)) ? 1 : 0;
}

// The three ASCII brackets open in every script, including scripts with no table.
int IsOpeningChar(unsigned short c) {
    if (c == '(' || c == '[' || c == '{')
        return 1;
    // Shared by Korean and simplified Chinese; the latter adds one more code.
    static const std::initializer_list<unsigned> kKorean = {0xA1AE, 0xA1B0, 0xA1B2, 0xA1B4, 0xA1B6, 0xA1B8,
                                                            0xA1BA, 0xA1BC, 0xA3A8, 0xA3DB, 0xA3FB};
    switch (GetCurrentScript()) {
    case kJapaneseScript:
        // Every second code from 0x8165 (0x8165, 0x8167, ...) opens; the closers in IsClosingChar
        // sit one above each of them.
        return c == 0xA2 || (In(c, 0x8165, 0x8179) && (c - 0x8165) % 2 == 0);
    case kTradChineseScript:
        // Every fourth code from 0xA15D and every second from 0xA1A1; the matching closers sit one
        // above each.
        return (In(c, 0xA15D, 0xA17D) && (c - 0xA15D) % 4 == 0) || (In(c, 0xA1A1, 0xA1AB) && (c - 0xA1A1) % 2 == 0);
    case kKoreanScript: return InList(c, kKorean);
    case kSimpChineseScript: return InList(c, kKorean) || c == 0xA1BE;
    default: return 0;
    }
}

int IsClosingChar(unsigned short c) {
    // Codes up to 126 are tested only against this ASCII list, whatever the script; the zero
    // character counts as closing.
    if (c <= 126)
        return InList(c, {'.', ',', ')', '}', ']', ';', ':', '!', 0});
    static const std::initializer_list<unsigned> kKorean = {0xA1A2, 0xA1A3, 0xA1A4, 0xA1AF, 0xA1B1, 0xA1B3, 0xA1B5,
                                                            0xA1B7, 0xA1B9, 0xA1BB, 0xA1BD, 0xA3A1, 0xA3A9, 0xA3AC,
                                                            0xA3AE, 0xA3BA, 0xA3BB, 0xA3BF, 0xA3DD, 0xA3FD};
    switch (GetCurrentScript()) {
    case kJapaneseScript:
        // 0xA1, 0xA3 and 0xA4 are above 126, so they get here.
        return InList(c, {0xA1, 0xA3, 0xA4, 0x8152, 0x8153, 0x8154, 0x8155, 0x8158}) || In(c, 0x8141, 0x8149) ||
               (In(c, 0x8166, 0x817A) && (c - 0x8166) % 2 == 0);
    case kTradChineseScript:
        return In(c, 0xA141, 0xA144) || In(c, 0xA146, 0xA14A) || In(c, 0xA14D, 0xA154) ||
               (In(c, 0xA15E, 0xA17E) && (c - 0xA15E) % 4 == 0) || (In(c, 0xA1A2, 0xA1AC) && (c - 0xA1A2) % 2 == 0);
    case kKoreanScript: return InList(c, kKorean);
    case kSimpChineseScript: return InList(c, kKorean) || c == 0xA1BF;
    default: return 0;
    }
}

// The || stops at the first range that matches, so c changes at most once; a code in no range is
// left as it was and 0 is returned.
int ToggleLetterWidth(unsigned short* c, int16_t script) {
    switch (script) {
    case kJapaneseScript: return Shift(c, 0x8260, 0x8279, 32225) || Shift(c, 0x8281, 0x829A, 32224);
    // Big5 breaks the small letters after "v": "w" to "z" stand at 0xA340 to 0xA343.
    case kTradChineseScript:
        return Shift(c, 0xA2CF, 0xA2E8, 23922) || Shift(c, 0xA2E9, 0xA2FE, 23928) || Shift(c, 0xA340, 0xA343, 23863);
    case kKoreanScript:
    case kSimpChineseScript: return Shift(c, 0xA3C1, 0xA3DA, 23680) || Shift(c, 0xA3E1, 0xA3FA, 23680);
    default: return 0;
    }
}

// Same pattern as the letters, with one range per script.
int ToggleDigitWidth(unsigned short* c, int16_t script) {
    switch (script) {
    case kJapaneseScript: return Shift(c, 0x824F, 0x8258, 32225);
    case kTradChineseScript: return Shift(c, 0xA2AF, 0xA2B8, 23937);
    case kKoreanScript:
    case kSimpChineseScript: return Shift(c, 0xA3B0, 0xA3B9, 23680);
    default: return 0;
    }
}

// Half-width voiced forms come in as 0xDE00 or 0xDF00 joined with the base byte and go out the
// same way, so a caller must join and split the mark byte itself.
int ToggleKatakanaWidth(unsigned short* c, int16_t script) {
    if (script != kJapaneseScript)
        return 0;
    unsigned v = *c;
    // Full width to half: searches bytes 166 to 221 and checks each base's plain, voiced and
    // semi-voiced forms in that order, taking the first match.
    if (In(v, 0x8340, 0x8396) || v == 0x815B) {
        for (unsigned b = 166; b <= 221; ++b) {
            if (kKatakanaWidths[b - 161] == v) {
                *c = static_cast<unsigned short>(b);
                return 1;
            }
            if (IsVoicedBase(b) && VoicedForm(b) == v) {
                *c = static_cast<unsigned short>(0xDE00 | b);
                return 1;
            }
            if (IsSemiVoicedBase(b) && SemiVoicedForm(b) == v) {
                *c = static_cast<unsigned short>(0xDF00 | b);
                return 1;
            }
        }
        return 0;
    }
    // Plain half-width katakana 166 to 221 takes its table entry directly.
    if (In(v, 166, 221)) {
        *c = kKatakanaWidths[v - 161];
        return 1;
    }
    // A joined value whose mark does not fit its base, for example 0xDF with base 182, is left
    // alone and 0 is returned.
    unsigned base = v & 0xFF;
    if ((v >> 8) == 0xDE && IsVoicedBase(base)) {
        *c = VoicedForm(base);
        return 1;
    }
    if ((v >> 8) == 0xDF && IsSemiVoicedBase(base)) {
        *c = SemiVoicedForm(base);
        return 1;
    }
    return 0;
}

// Scripts without a width row change nothing.
int ToggleSymbolWidth(unsigned short* c, int16_t script) {
    if (WidthRow(script) == nullptr)
        return 0;
    unsigned v = *c;
    if (InFullWidthSymbols(v, script)) {
        // Full width to half: the first symbol byte from 32 up whose full form equals v wins, so
        // when two bytes share a full form the lower one is kept.
        for (unsigned b = 32; b <= 165; ++b)
            if (IsSymbolByte(b, script) && GetFullWidthForm(static_cast<unsigned char>(b), script) == v) {
                *c = static_cast<unsigned short>(b);
                return 1;
            }
        return 0;
    }
    // Half to full only for symbol bytes with a nonzero full form.
    if (v < 256 && IsSymbolByte(v, script)) {
        unsigned short full = GetFullWidthForm(static_cast<unsigned char>(v), script);
        if (full) {
            *c = full;
            return 1;
        }
    }
    return 0;
}

// The buffer's owner hands it over: *buffer is freed and replaced, so no pointer into the old text
// may be held across the call.
void ConvertWidths(const TWidthOptions& options, unsigned short** buffer, long* count, int32_t charset) {
    int16_t script = CharsetToScript(charset);
    const unsigned short* in = *buffer;
    long n = *count;
    // Each input gives at most two outputs (a full-width voiced katakana splits into base and
    // mark), plus the terminator, hence 2n + 2.
    unsigned short* out = static_cast<unsigned short*>(malloc((2 * n + 2) * sizeof(unsigned short)));
    long written = 0;
    // In a single-byte script every character is copied unchanged.
    bool doubleByte = IsDoubleByteScript(script);
    for (long i = 0; i < n; ++i) {
        unsigned short c = in[i];
        if (doubleByte) {
            // Conversions are tried in the order letters, digits, katakana, symbols, and the first
            // that changes the character ends the chain.
            int changed = options.letters && ToggleLetterWidth(&c, script);
            if (!changed && options.digits)
                changed = ToggleDigitWidth(&c, script);
            if (!changed && options.katakana && script == kJapaneseScript) {
                // A base followed by a matching 0xDE or 0xDF mark is joined into one value and the
                // mark is consumed, so the pair converts to one full-width code.
                if (i + 1 < n && ((in[i + 1] == 0xDE && IsVoicedBase(c)) || (in[i + 1] == 0xDF && IsSemiVoicedBase(c)))) {
                    c = static_cast<unsigned short>((in[i + 1] << 8) | c);
                    ++i;
                }
                changed = ToggleKatakanaWidth(&c, script);
                // A full-width voiced form turned half width comes back joined; the base is
                // written here and the mark byte last.
                if (changed && (c >> 8) >= 0xDE && (c >> 8) <= 0xDF) {
                    out[written++] = c & 0xFF;
                    c = c >> 8;
                }
            }
            if (!changed && options.symbols)
                ToggleSymbolWidth(&c, script);
        }
        out[written++] = c;
    }
    // The terminator is written past the count, so *count does not include it; with n of 0 the new
    // buffer holds only the terminator.
    out[written] = 0;
    free(*buffer);
    *buffer = out;
    *count = written;
}

// With doubleBytePattern set, c is a double-byte character of the text, tested for a half-width
// twin; otherwise c is single-byte, tested for a full-width twin.
int IsWidthVariant(unsigned short c, const TWidthOptions& options, const unsigned short* pattern, long count,
                   int32_t charset) {
    int16_t script = CharsetToScript(charset);
    auto inPattern = [&](auto matches) {
        for (long i = 0; i < count; ++i)
            if (matches(pattern[i]))
                return true;
        return false;
    };
    // Single-byte characters never match in this mode.
    if (options.doubleBytePattern) {
        if (c < 256)
            return 0;
        // The toggles run on a copy, so c itself is only tested and never changed.
        unsigned short probe = c;
        if (options.letters && ToggleLetterWidth(&probe, script))
            return 1;
        probe = c;
        if (options.digits && ToggleDigitWidth(&probe, script))
            return 1;
        // Any full-width katakana counts, without consulting the pattern.
        if (options.katakana && script == kJapaneseScript && (In(c, 0x8340, 0x8396) || c == 0x815B))
            return 1;
        // A full-width symbol matches only when a single-byte pattern character has it as its full
        // form.
        if (options.symbols && InFullWidthSymbols(c, script))
            return inPattern([&](unsigned short p) { return p < 256 && GetFullWidthForm(static_cast<unsigned char>(p), script) == c; });
        return 0;
    }
    // Control characters count only for symbols and only when the pattern holds the same code;
    // double-byte codes never match here.
    if (c >= 256 || c < 32)
        return options.symbols && c < 32 && inPattern([&](unsigned short p) { return p == c; });
    if (options.letters && std::isalpha(c) && c < 128)
        return 1;
    if (options.digits && std::isdigit(c) && c < 128)
        return 1;
    // 223 is included here, though ToggleKatakanaWidth converts plain bytes only up to 221.
    if (options.katakana && script == kJapaneseScript && In(c, 166, 223))
        return 1;
    // Single-byte symbols count only when the pattern itself contains the same byte.
    if (options.symbols && (In(c, 0, 47) || In(c, 58, 64) || In(c, 91, 96) || In(c, 123, 128) || In(c, 161, 165)))
        return inPattern([&](unsigned short p) { return p == c; });
    return 0;
}
