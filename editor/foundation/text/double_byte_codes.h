#pragma once
// What the double-byte encodings are, apart from which one is current: the script of each
// charset, the lead and trail bytes of each script, the JIS designation sequences and the
// conversions between Shift_JIS, JIS and EUC-JP codes (lead byte × 256 + trail byte).

#include <cstdint>

struct SDoubleByteCodes {
    static int16_t CharsetToScript(int32_t charset);
    static int IsDoubleByteScript(int16_t script);
    static int IsLeadByte(unsigned char b, int16_t script);
    static int IsTrailByte(unsigned char b, int16_t script);
    // The zero-terminated JIS designation sequence of a row (0 to 10); empty for another row.
    static const char* GetJISEscape(int row);
    static uint16_t JISToShiftJIS(uint16_t code);
    static uint16_t ShiftJISToJIS(uint16_t code);
    static uint16_t JISToEUC(uint16_t code);
    static uint16_t EUCToJIS(uint16_t code);
    static uint16_t ShiftJISToEUC(uint16_t code) { return JISToEUC(ShiftJISToJIS(code)); }
    static uint16_t EUCToShiftJIS(uint16_t code) { return JISToShiftJIS(EUCToJIS(code)); }
};
