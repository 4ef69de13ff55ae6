#include "editor/foundation/text/script_services.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/text/encoder_buffer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/text/tests/script_stand_in.h"

namespace {

using Runes = std::vector<unsigned short>;

Runes ToRunes(const char* bytes) {
    std::unique_ptr<unsigned short[]> runes(SStringUtils::Strdup(bytes, 0, 0));
    Runes r;
    for (const unsigned short* s = runes.get(); *s; ++s)
        r.push_back(*s);
    return r;
}

// The stand-in is installed before any test runs, as the model's script system is in the program.
TScriptServices& gInstalled = ScriptStandIn();

// Each test takes the stand-in out and puts it back.
class ScriptServices : public testing::Test {
protected:
    void SetUp() override {
        model = &ScriptStandIn();
        ScriptStandIn().SetCharset(kShiftJISCharset);
    }
    void TearDown() override {
        TScriptServices::Install(model);
        ScriptStandIn().SetCharset(kLatinCharset);
    }
    TScriptServices* model = nullptr;
};

}  // namespace

TEST_F(ScriptServices, TheInstalledServicesAnswer) {
    EXPECT_EQ(&TScriptServices::Get(), model);
    EXPECT_EQ(TScriptServices::Get().GetCurrentScript(), kJapaneseScript);
    // With the Japanese script current, the first two bytes become one rune and the ASCII byte
    // stays a rune of its own.
    EXPECT_EQ(ToRunes("\x88\x9F\x41"), (Runes{0x889F, 'A'}));
}

TEST_F(ScriptServices, WithoutOneTheRomanScriptAnswers) {
    TScriptServices::Install(nullptr);
    TScriptServices& roman = TScriptServices::Get();
    EXPECT_NE(&roman, model);
    EXPECT_EQ(roman.GetCurrentScript(), kRomanScript);
    roman.SetCurrentScript(kJapaneseScript);
    // The fallback ignores the request and keeps answering the Roman script.
    EXPECT_EQ(roman.GetCurrentScript(), kRomanScript);
    EXPECT_EQ(roman.CharsetToScript(kShiftJISCharset), kRomanScript);
    EXPECT_EQ(roman.IsDoubleByteScript(kJapaneseScript), 0);
    EXPECT_STREQ(roman.GetJISEscape(7), "");
    EXPECT_EQ(ToRunes("\x88\x9F\x41"), (Runes{0x88, 0x9F, 'A'}));
    // The fallback knows no lead bytes, so even when asked for the Japanese script the search
    // stops at the second byte on its own.
    EXPECT_STREQ(SStringUtils::Strpbrk("\x88\x9F", "\x9F", kJapaneseScript), "\x9F");

    // A Shift_JIS stream reads byte by byte.
    TInputStream in(new TMemoryBuffer(8, nullptr, 0));
    auto* memory = static_cast<TMemoryBuffer*>(in.buffer);
    memory->Write("\x88\x9F", 2);
    memory->Rewind();
    in.PushBuffer(new TEncoderBuffer(kShiftJISCharset));
    EXPECT_EQ(in.GetChar(), 0x88);
    EXPECT_EQ(in.GetChar(), 0x9F);
    // PopBuffer hands the encoder back for the caller to delete; the memory buffer stays with the
    // stream and is released with it.
    delete in.PopBuffer();
}
