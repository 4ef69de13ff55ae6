#pragma once
// What the foundation asks of the script system: the current script and charset, the double-byte
// tests and the Japanese code conversions. The model's script system implements it and installs
// itself; until one is installed the foundation answers as the Roman single-byte script does.

#include <cstdint>

// Script codes.
enum : int16_t {
    kRomanScript = 0,
    kJapaneseScript = 1,
    kTradChineseScript = 2,
    kKoreanScript = 3,
    kSimpChineseScript = 25,
};

// Charset codes.
enum : int32_t {
    kLatinCharset = 1,
    kJISCharset = 3,
    kShiftJISCharset = 4,
    kEUCJPCharset = 5,
    kEUCKRCharset = 7,
    kBig5Charset = 8,
    kTradChineseCharset = 9,
    kGB2312Charset = 10,
    kUTF8Charset = 11,
    kNoCharset = 99,
};

class TScriptServices {
public:
    virtual ~TScriptServices() = default;

    virtual int16_t GetCurrentScript() = 0;
    virtual void SetCurrentScript(int16_t script) = 0;
    virtual int32_t GetCurrentCharset() = 0;
    virtual int16_t CharsetToScript(int32_t charset) = 0;
    // The script of the program's language.
    virtual int16_t GetLanguageScript() = 0;
    // A script of −1 stands for the current script.
    virtual int IsDoubleByteScript(int16_t script) = 0;
    virtual int IsLeadByte(unsigned char b, int16_t script) = 0;
    virtual int IsTrailByte(unsigned char b, int16_t script) = 0;
    // While set, double-byte characters pass through the encoder as their two bytes.
    virtual int GetRawDoubleByte() = 0;
    // The zero-terminated JIS designation sequence of a row.
    virtual const char* GetJISEscape(int row) = 0;
    virtual uint16_t JISToShiftJIS(uint16_t code) = 0;
    virtual uint16_t ShiftJISToJIS(uint16_t code) = 0;
    virtual uint16_t ShiftJISToEUC(uint16_t code) = 0;
    virtual uint16_t EUCToShiftJIS(uint16_t code) = 0;

    // The installed services, else the Roman single-byte ones. The installer keeps ownership.
    static TScriptServices& Get();
    static void Install(TScriptServices* services) { Slot() = services; }

private:
    static TScriptServices*& Slot() {
        static TScriptServices* installed = nullptr;
        return installed;
    }
};

// The answers of a program that knows only the Roman script: no byte starts a pair, every
// charset is Roman, the current script stays Roman, and codes pass through unconverted.
class TRomanScriptServices final : public TScriptServices {
public:
    int16_t GetCurrentScript() override { return kRomanScript; }
    void SetCurrentScript(int16_t) override {}
    int32_t GetCurrentCharset() override { return kNoCharset; }
    int16_t CharsetToScript(int32_t) override { return kRomanScript; }
    int16_t GetLanguageScript() override { return kRomanScript; }
    int IsDoubleByteScript(int16_t) override { return 0; }
    int IsLeadByte(unsigned char, int16_t) override { return 0; }
    int IsTrailByte(unsigned char, int16_t) override { return 0; }
    int GetRawDoubleByte() override { return 0; }
    const char* GetJISEscape(int) override { return ""; }
    uint16_t JISToShiftJIS(uint16_t code) override { return code; }
    uint16_t ShiftJISToJIS(uint16_t code) override { return code; }
    uint16_t ShiftJISToEUC(uint16_t code) override { return code; }
    uint16_t EUCToShiftJIS(uint16_t code) override { return code; }
};

inline TScriptServices& TScriptServices::Get() {
    static TRomanScriptServices roman;
    TScriptServices* installed = Slot();
    return installed ? *installed : roman;
}
