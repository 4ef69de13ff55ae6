#pragma once
// The process's script state: the charset of the page at hand, the script that follows from it,
// the font ids of that script, and the double-byte tests and Japanese code conversions. Linked
// in, it installs itself as the foundation's script services.

#include <cstdint>

#include "editor/foundation/text/script_services.h"
#include "platform/win32/cstring.h"

// The proportional and monospaced font names of one script.
struct TScriptFontNames {
    CString fProportional;
    CString fMonospaced;
};

int16_t GetCurrentScript();
void SetCurrentScript(int16_t script);
int32_t GetCurrentCharset();
void SetCurrentCharset(int32_t charset);
int16_t CharsetToScript(int32_t charset);

// A script of −1 stands for the current script.
int IsDoubleByteScript(int16_t script = -1);
int IsLeadByte(unsigned char b, int16_t script = -1);
int IsTrailByte(unsigned char b, int16_t script = -1);

int16_t GetScriptFontID1();
int16_t GetScriptFontID2();
int16_t GetScriptFontID3();
int16_t GetScriptFontID4();
int16_t GetScriptFontID5();
int16_t GetScriptFontID6();
int16_t GetScriptFontID7();
int16_t GetScriptFontID8();

void SetScriptFontNames(const TScriptFontNames& names, int16_t script);
TScriptFontNames GetScriptFontNames(int16_t script);

// The program's language, from the "Language" setting.
void SetLanguage(const char* name);
const char* GetLanguageName();
int16_t GetLanguageScript();
int IsDoubleByteLanguage();
void InitScriptFromLanguage();

// While set, the encoder writes double-byte characters as their two bytes, unconverted.
void SetRawDoubleByte(int raw);
int GetRawDoubleByte();

// text: "CHARSET" followed by the upper-cased value; 99 when no charset has that name.
int32_t GetCharsetFromName(const char* text);
const char* GetCharsetName(int row);
int GetCharsetNameRow(int32_t charset);
// The 7-byte, zero-padded JIS designation sequence of a row.
const char* GetJISEscape(int row);

uint16_t JISToShiftJIS(uint16_t code);
uint16_t ShiftJISToJIS(uint16_t code);
uint16_t JISToEUC(uint16_t code);
uint16_t EUCToJIS(uint16_t code);
uint16_t ShiftJISToEUC(uint16_t code);
uint16_t EUCToShiftJIS(uint16_t code);

// The charset of an item of the charset menu.
int32_t GetCharsetForCommand(long command);

// Makes a charset current for a scope and brings the previous one back.
class TCharsetSetter {
public:
    explicit TCharsetSetter(int32_t charset);
    ~TCharsetSetter();
    TCharsetSetter(const TCharsetSetter&) = delete;
    TCharsetSetter& operator=(const TCharsetSetter&) = delete;

private:
    int32_t fPrevious;
};
