/*
 * Tests the process-wide script state: the current charset decides the current script and eight
 * font-ID slots, and lead and trail byte ranges follow the script. Language names, script font
 * name pairs, charset names and rows, JIS escapes, Japanese code conversions checked against
 * iconv, menu commands, TCharsetSetter scoping and the raw double-byte flag are each checked in
 * turn. The fixture resets language, charset and flag after each test because the state is shared
 * across tests.
 */
#include "editor/model/fonts/script_system.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <memory>
#include <string>

#include "editor/foundation/text/script_services.h"
#include "editor/foundation/text/string_utils.h"

namespace {

// Leaves the process's script state as the program starts it.
class ScriptSystem : public testing::Test {
protected:
    void TearDown() override {
        SetLanguage("English");
        SetCurrentCharset(kLatinCharset);
        SetRawDoubleByte(0);
    }
};

// slot must be 1 to 8; it indexes the eight getters from slot 1.
int16_t FontID(int slot) {
    int16_t (*ids[])() = {GetScriptFontID1, GetScriptFontID2, GetScriptFontID3, GetScriptFontID4,
                          GetScriptFontID5, GetScriptFontID6, GetScriptFontID7, GetScriptFontID8};
    return ids[slot - 1]();
}

}  // namespace

TEST_F(ScriptSystem, CharsetDecidesScriptAndFontIDs) {
    // Rows are charset, current charset, script and font block; charset 2 is taken as 4, and
    // unknown charsets 6 and 99 stay current with the Roman script and block 0.
    struct { int32_t charset, current; int16_t script; int block; } cases[] = {
        {1, 1, 0, 0}, {2, 4, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}, {5, 5, 1, 1}, {7, 7, 3, 2},
        {8, 8, 2, 3}, {9, 9, 2, 3}, {10, 10, 25, 4}, {6, 6, 0, 0}, {99, 99, 0, 0},
    };
    for (auto& c : cases) {
        // Sets a different charset first so the next call is a real change; an unchanged charset
        // recomputes nothing.
        SetCurrentCharset(c.charset == 1 ? 10 : 1);  // make sure the code changes
        SetCurrentCharset(c.charset);
        EXPECT_EQ(GetCurrentCharset(), c.current) << c.charset;
        EXPECT_EQ(GetCurrentScript(), c.script) << c.charset;
        EXPECT_EQ(CharsetToScript(c.charset), c.script) << c.charset;
        EXPECT_EQ(GetScriptFontID1(), 0);
        // Slot 1 answers 0 and the others -(8 × block + slot); for charset 7, block 2, slot 3
        // gives -19.
        for (int slot = 2; slot <= 8; slot++) EXPECT_EQ(FontID(slot), -(8 * c.block + slot)) << c.charset;
    }
}

TEST_F(ScriptSystem, SettingTheCurrentCharsetAgainChangesNothing) {
    SetCurrentCharset(kEUCKRCharset);
    SetCurrentScript(kRomanScript);  // moved alone, as the string utilities do
    // Setting the same charset again leaves the script Roman, and slot 2 keeps -18, that is -(8 ×
    // 2 + 2), from the first call.
    SetCurrentCharset(kEUCKRCharset);
    EXPECT_EQ(GetCurrentScript(), kRomanScript);
    EXPECT_EQ(GetScriptFontID2(), -18);
}

TEST_F(ScriptSystem, LeadAndTrailBytes) {
    // Each script has two lead ranges; lo 1 and hi 0 write an empty range.
    struct { int16_t script; int leadLo1, leadHi1, leadLo2, leadHi2; } leads[] = {
        {0, 1, 0, 1, 0}, {1, 0x81, 0x9F, 0xE0, 0xFC}, {2, 0xA1, 0xFE, 1, 0}, {3, 0xA1, 0xFE, 1, 0},
        {25, 0xA1, 0xFE, 1, 0},
    };
    for (auto& l : leads) {
        for (int b = 0; b < 256; b++) {
            bool lead = (b >= l.leadLo1 && b <= l.leadHi1) || (b >= l.leadLo2 && b <= l.leadHi2);
            EXPECT_EQ(IsLeadByte(b, l.script) != 0, lead) << l.script << " " << b;
            bool trail;
            switch (l.script) {
            case 1: trail = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); break;
            case 2: trail = (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); break;
            case 0: trail = false; break;
            default: trail = b >= 0xA1 && b <= 0xFE;
            }
            EXPECT_EQ(IsTrailByte(b, l.script) != 0, trail) << l.script << " " << b;
        }
        EXPECT_FALSE(IsTrailByte(0x7F, l.script));
        EXPECT_FALSE(IsTrailByte(0, l.script));
    }
    SetCurrentCharset(kShiftJISCharset);
    // The one-argument forms use the current charset's script.
    EXPECT_TRUE(IsLeadByte(0x82));
    EXPECT_TRUE(IsDoubleByteScript());
    SetCurrentCharset(kLatinCharset);
    EXPECT_FALSE(IsLeadByte(0x82));
    EXPECT_FALSE(IsDoubleByteScript());
    for (int16_t s : {1, 2, 3, 25}) EXPECT_TRUE(IsDoubleByteScript(s));
    // Scripts 4 and 24 are not double-byte.
    for (int16_t s : {0, 4, 24}) EXPECT_FALSE(IsDoubleByteScript(s));
}

TEST_F(ScriptSystem, LanguageAndStartCharset) {
    struct { const char* name; int16_t script; int doubleByte; const char* answered; int32_t charset; } cases[] = {
        {"Japanese", 1, 1, "Japanese", 4}, {"Korean", 3, 1, "Korean", 7},
        {"TradChinese", 2, 1, "TradChinese", 8}, {"SimpChinese", 25, 1, "SimpChinese", 10},
        {"French", 0, 0, "English", 1}, {"japanese", 0, 0, "English", 1},
    };
    for (auto& c : cases) {
        SetLanguage(c.name);
        EXPECT_EQ(GetLanguageScript(), c.script) << c.name;
        EXPECT_EQ(IsDoubleByteLanguage(), c.doubleByte) << c.name;
        EXPECT_STREQ(GetLanguageName(), c.answered);
        // Sets the current charset from the language set just before.
        InitScriptFromLanguage();
        EXPECT_EQ(GetCurrentCharset(), c.charset) << c.name;
    }
}

TEST_F(ScriptSystem, FontNamePairsPerScript) {
    SetScriptFontNames({"MS PGothic", "MS Gothic"}, kJapaneseScript);
    // An unknown script sets the Roman pair; script 5 reads the Roman pair back, while Korean,
    // never set, stays empty.
    SetScriptFontNames({"Times New Roman", "Courier New"}, 77);  // unknown: the Roman pair
    EXPECT_EQ(GetScriptFontNames(kJapaneseScript).fProportional, "MS PGothic");
    EXPECT_EQ(GetScriptFontNames(kJapaneseScript).fMonospaced, "MS Gothic");
    EXPECT_EQ(GetScriptFontNames(kRomanScript).fMonospaced, "Courier New");
    EXPECT_EQ(GetScriptFontNames(5).fProportional, "Times New Roman");
    EXPECT_TRUE(GetScriptFontNames(kKoreanScript).fProportional.IsEmpty());
}

TEST_F(ScriptSystem, CharsetNames) {
    struct { const char* text; int32_t charset;
    } cases[] = {
        {"CHARSETSHIFT_JIS", 4},
        {"CHARSET=X-EUC-JP", 5},
        {"CHARSET=\"ISO-8859-1\"", 1},
        {"CHARSET=US-ASCII", 1},
        {"CHARSET=ISO-2022-JP", 3},
        {"CHARSET=X-SJIS", 4},
        {"CHARSET=EUC-JP", 5},
        {"CHARSET=EUC-KR", 7},
        {"CHARSET=BIG5", 8},
        {"CHARSET=GB2312", 10},
        {"CHARSET=BIG5 trailing", 8},
        {"CHARSET=x-euc-jp", 99},
        {"CHARSET=UTF-8", 11},
        {"CHARSET=\"utf-8\"", 99},
        {"CHARSET=UTF8", 99},
        {"CHARSET=", 99},
        {"CHAR", 99},
        {nullptr, 99},
        {"CHARSET=GB2312GB2312GB2312GB2312GB2312", 99},
    };
    for (auto& c : cases) EXPECT_EQ(GetCharsetFromName(c.text), c.charset) << (c.text ? c.text : "NULL");

    struct { int32_t charset; int row; const char* name;
    } rows[] = {
        {1, 1, "iso-8859-1"}, {3, 2, "iso-2022-jp"}, {4, 3, "x-sjis"},  {5, 5, "x-euc-jp"},
        {7, 7, "euc-kr"},     {8, 8, "big5"},        {10, 9, "gb2312"}, {11, 10, "utf-8"},
        {9, 99, ""},          {2, 99, ""},           {99, 99, ""},
    };
    for (auto& r : rows) {
        EXPECT_EQ(GetCharsetNameRow(r.charset), r.row) << r.charset;
        EXPECT_STREQ(GetCharsetName(r.row), r.name) << r.charset;
    }
    EXPECT_STREQ(GetCharsetName(4), "Shift_JIS");
    EXPECT_STREQ(GetCharsetName(0), "us-ascii");
    EXPECT_STREQ(GetCharsetName(-1), "");
}

TEST_F(ScriptSystem, JISEscapes) {
    // memcmp over seven bytes also checks the zero padding after shorter entries.
    EXPECT_EQ(memcmp(GetJISEscape(3), "\x1B\x24\x40\x1B\x24\x42\0", 7), 0);
    EXPECT_EQ(memcmp(GetJISEscape(4), "\x1B\x24\x28\x44\0\0\0", 7), 0);
    EXPECT_EQ(memcmp(GetJISEscape(8), "\x1B\x28\x49\0\0\0\0", 7), 0);
    EXPECT_STREQ(GetJISEscape(0), "\n");
    EXPECT_STREQ(GetJISEscape(10), "\x0F");
    EXPECT_STREQ(GetJISEscape(11), "");
}

TEST_F(ScriptSystem, JapaneseCodeConversions) {
    // JIS 0x2422 and EUC 0xA4A2 differ by 0x80 in each byte: 0x24 + 0x80 = 0xA4, 0x22 + 0x80 =
    // 0xA2.
    EXPECT_EQ(ShiftJISToJIS(0x82A0), 0x2422);
    EXPECT_EQ(ShiftJISToEUC(0x82A0), 0xA4A2);
    EXPECT_EQ(JISToShiftJIS(0x2422), 0x82A0);
    EXPECT_EQ(EUCToShiftJIS(0xA4A2), 0x82A0);
    EXPECT_EQ(JISToEUC(0x2422), 0xA4A2);
    EXPECT_EQ(EUCToJIS(0xA4A2), 0x2422);
}

// glibc's converter judges the arithmetic over every JIS X 0208 code it knows.
TEST_F(ScriptSystem, JapaneseConversionsAgreeWithIconv) {
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    ASSERT_NE(cd, (iconv_t)-1) << "iconv has no EUC-JP to SHIFT_JIS converter";
    int checked = 0;
    // Walks all 94 × 94 two-byte JIS codes from 0x2121 to 0x7E7E.
    for (int j1 = 0x21; j1 <= 0x7E; j1++) {
        for (int j2 = 0x21; j2 <= 0x7E; j2++) {
            uint16_t jis = uint16_t(j1 << 8 | j2);
            uint16_t euc = JISToEUC(jis);
            char in[2] = {char(euc >> 8), char(euc)}, out[4];
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            // Resets iconv's shift state before each code so one conversion does not affect the
            // next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Codes iconv rejects, or that do not give exactly two bytes, are skipped.
            if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1 || op - out != 2) continue;
            uint16_t sjis = uint16_t((unsigned char)out[0] << 8 | (unsigned char)out[1]);
            ASSERT_EQ(JISToShiftJIS(jis), sjis) << std::hex << jis;
            ASSERT_EQ(ShiftJISToJIS(sjis), jis) << std::hex << sjis;
            ASSERT_EQ(EUCToShiftJIS(euc), sjis);
            ASSERT_EQ(ShiftJISToEUC(sjis), euc);
            checked++;
        }
    }
    iconv_close(cd);
    // More than 6000 codes must be checked, so skipping cannot pass the test by itself.
    EXPECT_GT(checked, 6000);
}

TEST_F(ScriptSystem, CharsetMenuCommands) {
    int32_t expected[] = {3, 4, 5, 7, 8, 9, 10};
    // A command is menu 1023 in the high 16 bits and the item in the low; items 18 to 24 give
    // charsets 3, 4, 5, 7, 8, 9 and 10.
    for (int item = 18; item <= 24; item++) EXPECT_EQ(GetCharsetForCommand((1023L << 16) | item), expected[item - 18]);
    EXPECT_EQ(GetCharsetForCommand((1023L << 16) | 17), 1);
    // Items outside 18 to 24, or another menu, answer 1.
    EXPECT_EQ(GetCharsetForCommand((1023L << 16) | 25), 1);
    EXPECT_EQ(GetCharsetForCommand((1022L << 16) | 18), 1);
}

TEST_F(ScriptSystem, CharsetSetterRestoresThePreviousCharset) {
    SetCurrentCharset(kBig5Charset);
    {
        TCharsetSetter japanese(kShiftJISCharset);
        EXPECT_EQ(GetCurrentScript(), kJapaneseScript);
        {
            // A nested setter for the charset already current leaves it current when it ends.
            TCharsetSetter same(kShiftJISCharset);
            EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
        }
        EXPECT_EQ(GetCurrentCharset(), kShiftJISCharset);
    }
    EXPECT_EQ(GetCurrentCharset(), kBig5Charset);
    EXPECT_EQ(GetCurrentScript(), kTradChineseScript);
    // Restoring Big5 also restores its script and slots: -26 is -(8 × 3 + 2), slot 2 of block 3.
    EXPECT_EQ(GetScriptFontID2(), -26);
}

TEST_F(ScriptSystem, RawDoubleByteFlag) {
    // The fixture's TearDown has put the flag back to 0.
    EXPECT_EQ(GetRawDoubleByte(), 0);
    SetRawDoubleByte(1);
    EXPECT_EQ(GetRawDoubleByte(), 1);
}

// The foundation asks the script system through its services: the model installs itself.
TEST_F(ScriptSystem, IsTheFoundationsScriptServices) {
    SetCurrentCharset(kShiftJISCharset);
    TScriptServices& services = TScriptServices::Get();
    EXPECT_EQ(services.GetCurrentScript(), kJapaneseScript);
    EXPECT_EQ(services.GetCurrentCharset(), kShiftJISCharset);
    // A script of -1 asks about the current script, so the same byte stops being a lead byte once
    // Latin is current.
    EXPECT_TRUE(services.IsLeadByte(0x88, -1));
    EXPECT_EQ(services.ShiftJISToJIS(0x889F), 0x3021);
    // Under Shift_JIS the string utilities join the byte pair into one rune and keep 'A' as its
    // own.
    std::unique_ptr<unsigned short[]> runes(SStringUtils::Strdup("\x88\x9F\x41", 0, 0));
    EXPECT_EQ(runes[0], 0x889F);
    EXPECT_EQ(runes[1], 'A');
    SetCurrentCharset(kLatinCharset);
    EXPECT_FALSE(services.IsLeadByte(0x88, -1));
}
