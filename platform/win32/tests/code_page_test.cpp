#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/src/code_page.h"
#include "testing/command_output.h"

namespace {

// The code points python3's codecs give for each pair of hexadecimal bytes and codec name, as
// one line of hexadecimal words per pair.
std::vector<std::string> PythonDecode(const std::vector<std::pair<std::string, std::string>>& cases) {
    std::string arguments;
    for (const auto& [hex, codec] : cases)
        arguments += " " + Quote(hex) + " " + Quote(codec);
    int status = 0;
    std::string out = Capture("python3 -c " +
                                  Quote("import sys\n"
                                        "a = sys.argv[1:]\n"
                                        "for h, c in zip(a[0::2], a[1::2]):\n"
                                        "    print(' '.join('%X' % ord(x) for x in bytes.fromhex(h).decode(c)))") +
                                  arguments,
                              &status);
    EXPECT_EQ(status, 0);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    return lines;
}

std::string LayerDecode(const std::string& hex, int codePage) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    std::string words;
    for (const DecodedChar& c : DecodeText(codePage, bytes.data(), int32_t(bytes.size()))) {
        char word[16];
        std::snprintf(word, sizeof word, "%s%X", words.empty() ? "" : " ", unsigned(c.code));
        words += word;
    }
    return words;
}

// Text in each script's code page decodes to the characters python3's codecs give.
TEST(CodePages, TextDecodesAsTheOutsideCodecsDecodeIt) {
    struct Case {
        BYTE charSet;
        const char* codec;
        const char* hex;
    };
    const Case cases[] = {
        {ANSI_CHARSET, "cp1252", "416280939E9FE9FF"},
        {SHIFTJIS_CHARSET, "cp932", "93FA967B8CEA41B182A0"},  // kanji, ASCII, half-width kana, kana
        {CHINESEBIG5_CHARSET, "cp950", "A4A4A4E541"},
        {GB2312_CHARSET, "cp936", "D6D0CEC441"},
        {HANGUL_CHARSET, "cp949", "C7D1B1DB41"},
    };
    std::vector<std::pair<std::string, std::string>> inputs;
    for (const Case& c : cases)
        inputs.emplace_back(c.hex, c.codec);
    std::vector<std::string> expected = PythonDecode(inputs);
    ASSERT_EQ(expected.size(), std::size(cases));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(LayerDecode(cases[i].hex, CodePageOf(cases[i].charSet)), expected[i]) << cases[i].codec;
}

TEST(CodePages, BytesWithoutACharacter) {
    // The bytes Windows-1252 leaves undefined keep their value; a lead byte at the end stands alone.
    EXPECT_EQ(LayerDecode("818D8F909D", 1252), "81 8D 8F 90 9D");
    EXPECT_EQ(LayerDecode("4193", 932), "41 FFFD");
    std::vector<DecodedChar> chars = DecodeText(932, "A\x93\xFA", 3);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[1].start, 1);
    EXPECT_EQ(chars[1].length, 2);
    EXPECT_EQ(DecodeCharCode(932, 0x93FA), char32_t(0x65E5));
    EXPECT_EQ(DecodeCharCode(932, 0x41FA), char32_t(0xFFFD));  // no lead byte
    EXPECT_EQ(EncodeText(932, QString::fromUtf8("\xE6\x97\xA5" "A")), std::string("\x93\xFA" "A"));
}

}  // namespace
