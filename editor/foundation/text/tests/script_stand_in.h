#pragma once
// The script state the foundation's tests run with, in place of the element model's script
// system: which charset, script and language are current, with the encodings' own facts from
// the foundation. One instance installs itself for the whole test program.

#include "editor/foundation/text/double_byte_codes.h"
#include "editor/foundation/text/script_services.h"

class TScriptStandIn final : public TScriptServices {
public:
    TScriptStandIn() { Install(this); }
    ~TScriptStandIn() override { Install(nullptr); }

    // The charset and the script that follows from it (2 is kept as Shift_JIS).
    void SetCharset(int32_t charset) {
        fCharset = charset == 2 ? kShiftJISCharset : charset;
        fScript = SDoubleByteCodes::CharsetToScript(fCharset);
    }
    void SetLanguageScript(int16_t script) { fLanguage = script; }
    void SetRawDoubleByte(int on) { fRaw = on; }

    int16_t GetCurrentScript() override { return fScript; }
    void SetCurrentScript(int16_t script) override { fScript = script; }
    int32_t GetCurrentCharset() override { return fCharset; }
    int16_t CharsetToScript(int32_t charset) override { return SDoubleByteCodes::CharsetToScript(charset); }
    int16_t GetLanguageScript() override { return fLanguage; }
    int IsDoubleByteScript(int16_t script) override {
        return SDoubleByteCodes::IsDoubleByteScript(Resolve(script));
    }
    int IsLeadByte(unsigned char b, int16_t script) override {
        return SDoubleByteCodes::IsLeadByte(b, Resolve(script));
    }
    int IsTrailByte(unsigned char b, int16_t script) override {
        return SDoubleByteCodes::IsTrailByte(b, Resolve(script));
    }
    int GetRawDoubleByte() override { return fRaw; }
    const char* GetJISEscape(int row) override { return SDoubleByteCodes::GetJISEscape(row); }
    uint16_t JISToShiftJIS(uint16_t code) override { return SDoubleByteCodes::JISToShiftJIS(code); }
    uint16_t ShiftJISToJIS(uint16_t code) override { return SDoubleByteCodes::ShiftJISToJIS(code); }
    uint16_t ShiftJISToEUC(uint16_t code) override { return SDoubleByteCodes::ShiftJISToEUC(code); }
    uint16_t EUCToShiftJIS(uint16_t code) override { return SDoubleByteCodes::EUCToShiftJIS(code); }

private:
    int16_t Resolve(int16_t script) const { return script == -1 ? fScript : script; }

    int32_t fCharset = kNoCharset;
    int16_t fScript = kRomanScript;
    int16_t fLanguage = kRomanScript;
    int fRaw = 0;
};

// The test program's one stand-in.
inline TScriptStandIn& ScriptStandIn() {
    static TScriptStandIn standIn;
    return standIn;
}

// Makes a charset current for its scope, as the model's charset setter does.
class TStandInCharset {
public:
    explicit TStandInCharset(int32_t charset) : fPrevious(ScriptStandIn().GetCurrentCharset()) {
        ScriptStandIn().SetCharset(charset);
    }
    ~TStandInCharset() { ScriptStandIn().SetCharset(fPrevious); }
    TStandInCharset(const TStandInCharset&) = delete;
    TStandInCharset& operator=(const TStandInCharset&) = delete;

private:
    int32_t fPrevious;
};
