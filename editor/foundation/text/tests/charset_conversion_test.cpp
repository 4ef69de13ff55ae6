// glibc's iconv judges the byte-to-rune pairing of the double-byte charsets.

#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/text/tests/script_stand_in.h"

namespace {

using Runes = std::vector<unsigned short>;

// One iconv converter, reset before each text.
class Converter {
public:
    // iconv_open takes the target first. A failed open stores (iconv_t)-1, which Ok reports and
    // the destructor skips.
    Converter(const char* from, const char* to) : fCD(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(fCD);
    }
    bool Ok() const { return fCD != (iconv_t)-1; }

    // in converted whole, or nothing when iconv rejects a byte.
    std::optional<std::string> operator()(const std::string& in) {
        if (!Ok()) return std::nullopt;
        // Resets the shift state so a previous text cannot affect this one.
        iconv(fCD, nullptr, nullptr, nullptr, nullptr);
        // Room for four output bytes per input byte, plus 16 for the closing flush.
        std::string out(in.size() * 4 + 16, '\0');
        char* ip = const_cast<char*>(in.data());
        char* op = out.data();
        size_t il = in.size(), ol = out.size();
        size_t done = iconv(fCD, &ip, &il, &op, &ol);
        // A call with no input writes any closing shift sequence.
        if (done != (size_t)-1) done = iconv(fCD, nullptr, nullptr, &op, &ol);
        // Leftover input counts as failure, so the answer is the whole text or nothing.
        if (done == (size_t)-1 || il != 0) return std::nullopt;
        out.resize(op - out.data());
        return out;
    }

private:
    iconv_t fCD;
};

std::optional<std::string> Convert(const char* from, const char* to, const std::string& in) {
    return Converter(from, to)(in);
}

struct Charset {
    const char* iconvName;
    int32_t code;
    const char* sample;  // real text, UTF-8
};

void PrintTo(const Charset& c, std::ostream* os) { *os << c.iconvName; }

const Charset kCharsets[] = {
    {"SHIFT_JIS", kShiftJISCharset,
     "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
     "Tokyo 東京都, ｶﾀｶﾅ half-width, 表示 and 能力 carry 0x5C trail bytes."},
    {"BIG5", kBig5Charset,
     "中華民國憲法第一條：中華民國基於三民主義，為民有民治民享之民主共和國。"
     "Taipei 臺北市 (許功蓋) 2024."},
    {"GB2312", kGB2312Charset,
     "中华人民共和国是工人阶级领导的、以工农联盟为基础的人民民主专政的社会主义国家。Beijing 北京."},
    {"EUC-KR", kEUCKRCharset,
     "대한민국은 민주공화국이다. 대한민국의 주권은 국민에게 있고, 모든 권력은 국민으로부터 나온다. Seoul 서울."},
};

class CharsetConversion : public testing::TestWithParam<Charset> {
protected:
    // Returns to Latin so later tests do not inherit a double-byte charset.
    void TearDown() override { ScriptStandIn().SetCharset(kLatinCharset); }
};

// Converts in the current script, which each test sets first; the array unique_ptr frees with
// delete[] as new[] requires.
Runes ToRunes(const std::string& bytes) {
    std::unique_ptr<unsigned short[]> runes(SStringUtils::Strdup(bytes.c_str(), 0, 0));
    Runes r;
    for (unsigned short* p = runes.get(); *p; p++) r.push_back(*p);
    return r;
}

std::string ToBytes(Runes runes) {
    // strdup reads up to a terminator, so one is appended.
    runes.push_back(0);
    std::unique_ptr<char[]> bytes(SStringUtils::strdup(runes.data(), 0, 0));
    return bytes.get();
}

}  // namespace

TEST_P(CharsetConversion, RealTextPairsAsIconvEncodesIt) {
    const Charset& c = GetParam();
    std::optional<std::string> encoded = Convert("UTF-8", c.iconvName, c.sample);
    std::optional<std::string> utf16 = Convert("UTF-8", "UTF-16LE", c.sample);
    std::optional<std::string> utf32 = Convert("UTF-8", "UTF-32LE", c.sample);
    ASSERT_TRUE(encoded && utf16 && utf32) << "iconv cannot convert UTF-8 to " << c.iconvName;

    ScriptStandIn().SetCharset(c.code);
    Runes runes = ToRunes(*encoded);
    // Halving the UTF-16 size counts characters as long as the sample stays within 16-bit code
    // points.
    EXPECT_EQ(runes.size(), utf16->size() / 2) << "one rune per character";

    // Each character encoded alone by iconv is the rune's high and low byte (or its one byte).
    size_t characters = utf32->size() / 4;
    ASSERT_EQ(runes.size(), characters);
    Converter encode("UTF-32LE", c.iconvName);
    for (size_t i = 0; i < characters; i++) {
        std::optional<std::string> one = encode(utf32->substr(4 * i, 4));
        ASSERT_TRUE(one) << i;
        // Two bytes form a high-low rune, and one byte stands for its own value.
        unsigned short expected = one->size() == 2
            ? (unsigned short)((unsigned char)(*one)[0] << 8 | (unsigned char)(*one)[1])
            : (unsigned char)(*one)[0];
        ASSERT_LE(one->size(), 2u);
        EXPECT_EQ(runes[i], expected) << c.iconvName << " character " << i;
    }
    EXPECT_EQ(ToBytes(runes), *encoded);
}

// Every two-byte code iconv decodes to one character is paired into one rune, in sequence with
// its neighbours, and written back to the same bytes.
TEST_P(CharsetConversion, EveryDoubleByteCodeIsOneRune) {
    const Charset& c = GetParam();
    Converter decode(c.iconvName, "UTF-32LE");
    ASSERT_TRUE(decode.Ok()) << "iconv lacks " << c.iconvName;
    ScriptStandIn().SetCharset(c.code);
    std::string all;
    Runes expected;
    // Tries every lead from 0x81 to 0xFE with every trail from 0x40 to 0xFE and keeps the pairs
    // iconv decodes to exactly one character. The script services must call each of these a lead
    // and a trail byte.
    for (int lead = 0x81; lead <= 0xFE; lead++) {
        for (int trail = 0x40; trail <= 0xFE; trail++) {
            std::string pair{char(lead), char(trail)};
            std::optional<std::string> decoded = decode(pair);
            if (!decoded || decoded->size() != 4) continue;
            ASSERT_TRUE(TScriptServices::Get().IsLeadByte(lead, -1) &&
                        TScriptServices::Get().IsTrailByte(trail, -1))
                << std::hex << lead << " " << trail;
            all += pair;
            all += 'a';  // a single byte between pairs must stay single
            expected.push_back((unsigned short)(lead << 8 | trail));
            expected.push_back('a');
        }
    }
    // Keeps the test from passing with almost nothing checked, such as when iconv rejects every
    // pair.
    ASSERT_GT(expected.size(), 2 * 5000u);
    EXPECT_EQ(ToRunes(all), expected);
    EXPECT_EQ(ToBytes(expected), all);
}

// Parameter names come from the iconv names with '-' and '_' replaced by 'x', as in EUCxKR.
INSTANTIATE_TEST_SUITE_P(Iconv, CharsetConversion, testing::ValuesIn(kCharsets),
    [](const testing::TestParamInfo<Charset>& info) {
        std::string name = info.param.iconvName;
        for (char& ch : name)
            if (ch == '-' || ch == '_') ch = 'x';
        return name;
    });
