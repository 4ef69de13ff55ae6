/*
 * Checks the double-byte services against Python's codecs and unicodedata: width conversion both
 * ways for four scripts, the joining of half-width katakana with voiced marks, gap texts keeping
 * each two-byte pair as one character through edits, and the character classes and bracket tests
 * used for line breaks. Each Python program prints whitespace-separated integers, which Numbers
 * turns into a flat list the tests walk in pairs or triples.
 */
#include "editor/model/fonts/double_byte_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor/model/fonts/script_system.h"
#include "editor/model/text/text.h"
#include "platform/win32/device_context.h"

namespace {

struct TScriptCase {
    int32_t charset;
    int16_t script;
    const char* codec;
};

// Each row pairs a charset with the script it implies and the Python codec that writes the same
// bytes.
const TScriptCase kScripts[] = {{kShiftJISCharset, kJapaneseScript, "shift_jis"},
                                {kBig5Charset, kTradChineseScript, "big5"},
                                {kGB2312Charset, kSimpChineseScript, "gb2312"},
                                {kEUCKRCharset, kKoreanScript, "euc_kr"}};

// Runs a python3 program and answers its standard output.
std::string Python(const std::string& program) {
    // The program sits in shell single quotes, so the programs here use only double quotes;
    // newlines inside the quotes reach Python unchanged.
    std::string command = "python3 -c '" + program + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << "python3 is needed";
    std::string out;
    char buffer[4096];
    size_t n;
    // A failed popen yields an empty string after the failed expectation, and the callers' size
    // checks then stop the test.
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // A nonzero exit status, for example from a Python exception, fails the test.
    if (pipe)
        EXPECT_EQ(pclose(pipe), 0);
    return out;
}

std::vector<long> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<long> out;
    long v;
    // Reading stops at the first token that is not a number.
    while (in >> v)
        out.push_back(v);
    return out;
}

}  // namespace

// For every double-byte character of the script whose NFKC form is one printable ASCII character,
// turning it half-width gives that character and turning that character full-width gives the
// script's chart form, wherever the width tables hold one.
TEST(DoubleByteWidths, ConversionsAgreeWithUnicodeNormalisation) {
    for (const TScriptCase& s : kScripts) {
        // For each printable ASCII byte b from 33 to 126, prints b and the two-byte code of
        // U+FF00+b−32 in the codec (65 with the code of the full-width A), but only when the codec
        // has a two-byte form whose NFKC form is b again.
        std::string out = Python(
            "import unicodedata\n"
            "c=\"" + std::string(s.codec) + "\"\n"
            "for b in range(33,127):\n"
            "  u=chr(0xFF00+b-32)\n"
            "  try: e=u.encode(c)\n"
            "  except Exception: continue\n"
            "  if len(e)==2 and unicodedata.normalize(\"NFKC\",e.decode(c))==chr(b): print(b, e[0]*256+e[1])\n");
        std::vector<long> pairs = Numbers(out);
        // More than 120 numbers means more than 60 pairs for each codec.
        ASSERT_GT(pairs.size(), 120u) << s.codec;
        int converted = 0;
        TWidthOptions all;
        all.letters = all.digits = all.symbols = all.katakana = 1;
        // The i+1 < size test ignores an unpaired last number.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            unsigned short ascii = static_cast<unsigned short>(pairs[i]);
            unsigned short full = static_cast<unsigned short>(pairs[i + 1]);
            EXPECT_EQ(GetFullWidthForm(static_cast<unsigned char>(ascii), s.script), full) << s.codec << " " << ascii;
            // ConvertWidths takes the addresses of the buffer and of the count, and the katakana
            // test shows the count can change; the buffer is malloc'd and freed here to match.
            unsigned short* buffer = static_cast<unsigned short*>(malloc(2 * sizeof(unsigned short)));
            buffer[0] = full;
            buffer[1] = 0;
            long count = 1;
            ConvertWidths(all, &buffer, &count, s.charset);
            EXPECT_EQ(count, 1);
            // Korean and simplified Chinese leave the full-width symbols of row 3 as they are.
            if (buffer[0] != full) {
                ++converted;
                EXPECT_EQ(buffer[0], ascii) << s.codec << " " << std::hex << full;
            }
            // count is still 1 here, asserted above, so the same buffer serves the
            // ASCII-to-full-width direction.
            buffer[0] = ascii;
            ConvertWidths(all, &buffer, &count, s.charset);
            EXPECT_EQ(buffer[0], full) << s.codec << " " << ascii;
            free(buffer);
        }
        // At least 71 characters must turn half-width, so the exceptions noted above stay a
        // minority.
        EXPECT_GT(converted, 70) << s.codec;
    }
}

TEST(DoubleByteWidths, HalfWidthKatakanaJoinTheirVoicedMarksAsNFKCDoes) {
    // For each half-width katakana byte 166 to 221, alone and followed by each voiced mark (byte
    // 0xDE or 0xDF), prints the byte, the mark byte or 0, and the Shift_JIS code of the NFKC
    // result whenever that result is a single character.
    std::string out = Python(
        "import unicodedata\n"
        "for b in range(166,222):\n"
        "  h=bytes([b]).decode(\"shift_jis\")\n"
        "  for m,mb in ((\"\",0),(\"\\uff9e\",0xDE),(\"\\uff9f\",0xDF)):\n"
        "    f=unicodedata.normalize(\"NFKC\",h+m)\n"
        "    try: e=f.encode(\"shift_jis\")\n"
        "    except Exception: continue\n"
        "    if len(f)==1: print(b, mb, e[0]*256+e[1])\n");
    std::vector<long> rows = Numbers(out);
    // More than 75 triples.
    ASSERT_GT(rows.size(), 3 * 75u);
    TWidthOptions katakana;
    katakana.katakana = 1;
    for (size_t i = 0; i + 2 < rows.size(); i += 3) {
        // The count is 2 only when a mark follows the katakana; the three-entry buffer holds the
        // pair and a spare.
        long count = rows[i + 1] ? 2 : 1;
        unsigned short* buffer = static_cast<unsigned short*>(malloc(3 * sizeof(unsigned short)));
        buffer[0] = static_cast<unsigned short>(rows[i]);
        buffer[1] = static_cast<unsigned short>(rows[i + 1]);
        ConvertWidths(katakana, &buffer, &count, kShiftJISCharset);
        ASSERT_EQ(count, 1) << rows[i] << " " << rows[i + 1];
        EXPECT_EQ(buffer[0], rows[i + 2]) << rows[i] << " " << rows[i + 1];
        // Converting the full-width result again must split it back into the half-width byte first
        // and, for a voiced character, a second character for the mark.
        ConvertWidths(katakana, &buffer, &count, kShiftJISCharset);
        EXPECT_EQ(count, rows[i + 1] ? 2 : 1);
        EXPECT_EQ(buffer[0], rows[i]);
        free(buffer);
    }
}

TEST(DoubleByteText, PairsAreOneCharacterEachThroughEditsAndIteration) {
    // Texts take their styles from the font manager, which registers the system's families.
    EnsureGuiApplication();
    for (const TScriptCase& s : kScripts) {
        // Ideographs and kana of each script, written by python's codecs.
        std::string program = "import sys\nt={\"shift_jis\":\"日本語のテキスト\",\"big5\":\"中文繁體字\","
                              "\"gb2312\":\"简体中文字\",\"euc_kr\":\"韓國語文字\"}[\"" +
                              std::string(s.codec) + "\"]\nsys.stdout.buffer.write((\"a\"+t+\"b\").encode(\"" + s.codec + "\"))";
        std::string bytes = Python(program);
        ASSERT_GT(bytes.size(), 8u);
        TCharsetSetter setter(s.charset);
        TGapText text(bytes.c_str(), static_cast<long>(bytes.size()));
        // The bytes are 'a', the pairs and 'b', so there are (size−2)/2 pairs; five ideographs
        // make 12 bytes and chars = 5.
        long chars = (static_cast<long>(bytes.size()) - 2) / 2;
        // The length counts one character beyond 'a', the pairs and 'b'; the narrow copy below
        // stops at GetLength()−1 to leave it out.
        ASSERT_EQ(text.GetLength(), chars + 3) << s.codec;
        for (long i = 1; i <= chars; ++i) {
            unsigned short c = text.GetChar(i);
            // Character i, from 1 to chars, is bytes 2i−1 and 2i with the lead byte high: i = 1
            // takes bytes 1 and 2.
            EXPECT_EQ(c, (static_cast<unsigned char>(bytes[2 * i - 1]) << 8) | static_cast<unsigned char>(bytes[2 * i]));
            EXPECT_GE(GetCharClass(c), 3) << s.codec << " " << i;
        }
        // Deleting the second character and inserting it again keeps every pair whole.
        unsigned short second = text.GetChar(2);
        // Replace(2, 3, nullptr, 0) removes only character 2, so the length drops by one.
        text.Replace(2, 3, nullptr, 0);
        EXPECT_EQ(text.GetLength(), chars + 2);
        text.Replace(2, 2, &second, 1);
        // The narrow copy must give back the original bytes exactly, which holds only if the
        // reinserted character went in as a single pair.
        char* narrow = text.CopyNarrowText(0, text.GetLength() - 1, 0);
        EXPECT_EQ(std::string(narrow), bytes);
        free(narrow);
        long start = 0, end = 0;
        // The word around a pair must hold at least one character and end no later than chars+1,
        // where 'b' starts.
        text.GetWordRange(2, start, end);
        EXPECT_GE(end - start, 1);
        EXPECT_LE(end, chars + 1);
    }
}

TEST(DoubleByteClasses, CharacterClassesAndLineBreaks) {
    // Shift_JIS is current for the class tests, which take no script argument.
    TCharsetSetter japanese(kShiftJISCharset);
    // These are exact classes under Shift_JIS, while the text test above only requires class 3 or
    // more for its pairs.
    EXPECT_EQ(GetCharClass(0x82A0), 4);
    EXPECT_EQ(GetCharClass(0x889F), 6);
    EXPECT_EQ(GetCharClass('_'), 1);
    EXPECT_EQ(GetCharClass(0xB1), 2);
    EXPECT_TRUE(IsOpeningChar(0x8169));
    EXPECT_TRUE(IsClosingChar(0x816A));
    EXPECT_TRUE(IsClosingChar(0x8142));
    EXPECT_FALSE(IsOpeningChar(0x8166));
    // ToggleLetterWidth works in place and answers true each way: 0x8260 becomes 'A' (0x41) and
    // then 0x8260 again.
    unsigned short a = 0x8260;
    EXPECT_TRUE(ToggleLetterWidth(&a, kJapaneseScript));
    EXPECT_EQ(a, 0x41);
    EXPECT_TRUE(ToggleLetterWidth(&a, kJapaneseScript));
    EXPECT_EQ(a, 0x8260);
    // The ASCII brackets and punctuation must behave the same under every double-byte charset.
    for (const TScriptCase& s : kScripts) {
        TCharsetSetter setter(s.charset);
        for (unsigned short c : {u'(', u'[', u'{'}) {
            EXPECT_TRUE(IsOpeningChar(c));
            EXPECT_FALSE(IsClosingChar(c));
        }
        for (unsigned short c : {u'.', u',', u')', u']', u'}', u';', u':', u'!'}) {
            EXPECT_TRUE(IsClosingChar(c));
            EXPECT_FALSE(IsOpeningChar(c));
        }
        EXPECT_FALSE(IsClosingChar('a'));
    }
    // Each script's full-width brackets: an opening one never closes, its partner after it closes.
    const struct {
        int32_t charset;
        unsigned short open, close;
    } brackets[] = {{kShiftJISCharset, 0x8165, 0x8166}, {kBig5Charset, 0xA15D, 0xA15E},
                    {kEUCKRCharset, 0xA1B4, 0xA1B5}, {kGB2312Charset, 0xA1BE, 0xA1BF}};
    for (const auto& b : brackets) {
        TCharsetSetter setter(b.charset);
        EXPECT_TRUE(IsOpeningChar(b.open)) << std::hex << b.open;
        EXPECT_FALSE(IsClosingChar(b.open));
        EXPECT_TRUE(IsClosingChar(b.close)) << std::hex << b.close;
        EXPECT_FALSE(IsOpeningChar(b.close));
    }
    // Under Latin, the code of the Shift_JIS opening bracket must not count as opening.
    TCharsetSetter roman(kLatinCharset);
    EXPECT_FALSE(IsOpeningChar(0x8165));
}
