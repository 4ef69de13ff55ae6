/*
 * Keeps one process-wide state of the current charset, the script derived from it and that
 * script's font ids, and forwards the double-byte tests and Japanese code conversions to
 * SDoubleByteCodes, turning a script of −1 into the current one first. SetCurrentCharset moves all
 * three together: it derives the script and rewrites the font ids, which also resets the font
 * manager's default family when a manager has been made. TCharsetSetter scopes such a change, and
 * a static TModelScriptServices object installs these functions as the foundation's script
 * services during static initialization and removes them at static destruction.
 */
#include "editor/model/fonts/script_system.h"

#include <cstring>

#include "editor/foundation/text/double_byte_codes.h"
#include "editor/model/fonts/font_manager.h"

namespace {

// Charset, script and font ids change together through SetCurrentCharset; rawDoubleByte is a
// separate flag kept beside them.
struct TScriptState {
    // Entry slot−1 holds the id of font slot slot; SetScriptFontIDs writes only slots 2 to 8, so
    // entry 0 keeps its initial 0.
    int16_t fontIDs[8];
    int32_t charset;
    int16_t script;
    int32_t rawDoubleByte;
};

// Starting with kNoCharset means a first SetCurrentCharset with any other charset gets past the
// sameness check and sets the script and font ids.
TScriptState gState = {{0, 0, 0, 0, 0, 0, 0, 0}, kNoCharset, kRomanScript, 0};
int16_t gLanguage = kRomanScript;
int gDoubleByteLanguage = 0;
// One pair of names per ScriptIndex value, index 0 serving Roman and every unlisted script.
TScriptFontNames gFontNames[5];

struct CharsetRow {
    char name[15];
    int32_t charset;
};

// Rows are addressed by position: GetCharsetNameRow returns these indexes and GetCharsetFromName
// scans them in order, so moving a row changes both; the last row answers rows out of range.
const CharsetRow kCharsets[12] = {
    {"us-ascii", 1},  {"iso-8859-1", 1}, {"iso-2022-jp", 3}, {"x-sjis", 4},
    {"Shift_JIS", 4}, {"x-euc-jp", 5},   {"EUC-JP", 5},      {"euc-kr", 7},
    {"big5", 8},      {"gb2312", 10},    {"utf-8", 11},      {"", kNoCharset},
};

// The place of a script among the font-id blocks and font-name pairs.
int ScriptIndex(int16_t script) {
    // Unlisted scripts share index 0 with Roman, so they get the Roman font ids and font names.
    switch (script) {
    case kJapaneseScript: return 1;
    case kKoreanScript: return 2;
    case kTradChineseScript: return 3;
    case kSimpChineseScript: return 4;
    default: return 0;
    }
}

// −1 is the default script argument the header gives the double-byte tests.
int16_t Resolve(int16_t script) { return script == -1 ? gState.script : script; }

// Script index k selects a block of eight negative ids, slot s getting −(8k+s): Roman slot 3 is
// −3, Japanese (k=1) slot 2 is −10 and slot 5 is −13.
void SetScriptFontIDs(int16_t script) {
    int k = ScriptIndex(script);
    for (int slot = 2; slot <= 8; slot++) gState.fontIDs[slot - 1] = int16_t(-(8 * k + slot));
    // The font manager takes slot 2 as its default family.
    if (TFontManager* manager = GetFontManagerIfMade())
        manager->SetDefaultFamily(gState.fontIDs[1]);
}

}  // namespace

int16_t GetCurrentScript() { return gState.script; }

// Only the script changes; the charset and font ids stay, and the double-byte tests called with −1
// follow the new script.
void SetCurrentScript(int16_t script) { gState.script = script; }

int32_t GetCurrentCharset() { return gState.charset; }

void SetCurrentCharset(int32_t charset) {
    // A charset of 2 is folded into Shift_JIS before the comparison, so both codes end in the same
    // state.
    if (charset == 2) charset = kShiftJISCharset;
    // Setting the current charset again does nothing, so a script changed meanwhile by
    // SetCurrentScript is not restored by it.
    if (charset == gState.charset) return;
    gState.charset = charset;
    gState.script = CharsetToScript(charset);
    SetScriptFontIDs(gState.script);
}

int16_t CharsetToScript(int32_t charset) { return SDoubleByteCodes::CharsetToScript(charset); }

int IsDoubleByteScript(int16_t script) { return SDoubleByteCodes::IsDoubleByteScript(Resolve(script)); }

int IsLeadByte(unsigned char b, int16_t script) { return SDoubleByteCodes::IsLeadByte(b, Resolve(script)); }

int IsTrailByte(unsigned char b, int16_t script) { return SDoubleByteCodes::IsTrailByte(b, Resolve(script)); }

int16_t GetScriptFontID1() { return gState.fontIDs[0]; }
int16_t GetScriptFontID2() { return gState.fontIDs[1]; }
int16_t GetScriptFontID3() { return gState.fontIDs[2]; }
int16_t GetScriptFontID4() { return gState.fontIDs[3]; }
int16_t GetScriptFontID5() { return gState.fontIDs[4]; }
int16_t GetScriptFontID6() { return gState.fontIDs[5]; }
int16_t GetScriptFontID7() { return gState.fontIDs[6]; }
int16_t GetScriptFontID8() { return gState.fontIDs[7]; }

void SetScriptFontNames(const TScriptFontNames& names, int16_t script) {
    gFontNames[ScriptIndex(script)] = names;
}

TScriptFontNames GetScriptFontNames(int16_t script) { return gFontNames[ScriptIndex(script)]; }

// Each call starts over from Roman, so a null name or one that matches no entry exactly (strcmp is
// case-sensitive) leaves Roman and no double-byte language.
void SetLanguage(const char* name) {
    struct { const char* name; int16_t script; } languages[] = {
        {"Japanese", kJapaneseScript},
        {"Korean", kKoreanScript},
        {"TradChinese", kTradChineseScript},
        {"SimpChinese", kSimpChineseScript},
    };
    gLanguage = kRomanScript;
    gDoubleByteLanguage = 0;
    if (!name) return;
    for (auto& language : languages) {
        if (strcmp(name, language.name) == 0) {
            gLanguage = language.script;
            gDoubleByteLanguage = 1;
        }
    }
}

const char* GetLanguageName() {
    switch (gLanguage) {
    case kJapaneseScript: return "Japanese";
    case kTradChineseScript: return "TradChinese";
    case kKoreanScript: return "Korean";
    case kSimpChineseScript: return "SimpChinese";
    default: return "English";
    }
}

int16_t GetLanguageScript() { return gLanguage; }

int IsDoubleByteLanguage() { return gDoubleByteLanguage; }

void InitScriptFromLanguage() {
    // The manager is made first so that SetScriptFontIDs finds it and passes it the new default
    // family.
    GetFontManager();
    switch (gLanguage) {
    case kJapaneseScript: SetCurrentCharset(kShiftJISCharset); break;
    case kKoreanScript: SetCurrentCharset(kEUCKRCharset); break;
    case kTradChineseScript: SetCurrentCharset(kBig5Charset); break;
    case kSimpChineseScript: SetCurrentCharset(kGB2312Charset); break;
    default: SetCurrentCharset(kLatinCharset); break;
    }
}

void SetRawDoubleByte(int raw) { gState.rawDoubleByte = raw; }

int GetRawDoubleByte() { return gState.rawDoubleByte; }

int32_t GetCharsetFromName(const char* text) {
    if (!text || strnlen(text, 7) < 7) return kNoCharset;  // the word CHARSET comes first
    char value[31];
    int length = 0;
    // Copying starts after the seven-character prefix and stops at the first space, control or
    // non-ASCII byte or after 30 kept characters; other punctuation is skipped, so
    // "CHARSET=EUC-JP" keeps EUC-JP and matches row 6.
    for (const char* p = text + 7; *p > ' ' && *p < 0x7F && length < 30; p++) {
        char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            value[length++] = c;
    }
    value[length] = 0;
    // Only the table names are upper-cased, so a lower-case value such as "euc-jp" matches no row
    // and gives kNoCharset.
    for (int row = 0; row < 12; row++) {
        char upper[15];
        for (int i = 0; i < 15; i++) {
            char c = kCharsets[row].name[i];
            upper[i] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
        if (strcmp(value, upper) == 0) return kCharsets[row].charset;
    }
    return kNoCharset;
}

const char* GetCharsetName(int row) {
    // A code without a name answers row 99: that reads as the empty row.
    if (row < 0 || row > 11)
        return kCharsets[11].name;
    return kCharsets[row].name;
}

// Each listed charset maps to a single row, so GetCharsetName of the result gives one fixed
// spelling even where the table lists two names for a charset.
int GetCharsetNameRow(int32_t charset) {
    switch (charset) {
    case kLatinCharset: return 1;
    case kJISCharset: return 2;
    case kShiftJISCharset: return 3;
    case kEUCJPCharset: return 5;
    case kEUCKRCharset: return 7;
    case kBig5Charset: return 8;
    case kGB2312Charset: return 9;
    case kUTF8Charset: return 10;
    default: return 99;
    }
}

const char* GetJISEscape(int row) { return SDoubleByteCodes::GetJISEscape(row); }

uint16_t JISToShiftJIS(uint16_t code) { return SDoubleByteCodes::JISToShiftJIS(code); }

uint16_t ShiftJISToJIS(uint16_t code) { return SDoubleByteCodes::ShiftJISToJIS(code); }

uint16_t JISToEUC(uint16_t code) { return SDoubleByteCodes::JISToEUC(code); }

uint16_t EUCToJIS(uint16_t code) { return SDoubleByteCodes::EUCToJIS(code); }

uint16_t ShiftJISToEUC(uint16_t code) { return SDoubleByteCodes::ShiftJISToEUC(code); }

uint16_t EUCToShiftJIS(uint16_t code) { return SDoubleByteCodes::EUCToShiftJIS(code); }

int32_t GetCharsetForCommand(long command) {
    static const int32_t kMenu[] = {kJISCharset, kShiftJISCharset, kEUCJPCharset, kEUCKRCharset,
                                    kBig5Charset, kTradChineseCharset, kGB2312Charset};
    // Only commands whose upper 16 bits are 1023 and whose item is 18 to 24 pick a menu charset,
    // in kMenu order: item 18 gives JIS and item 24 GB2312; every other command gives Latin.
    if ((command >> 16) == 1023) {
        long item = command & 0xFFFF;
        if (item >= 18 && item <= 24) return kMenu[item - 18];
    }
    return kLatinCharset;
}

// fPrevious is read before any change, so the destructor restores the charset current on entry and
// nested setters unwind in reverse order.
TCharsetSetter::TCharsetSetter(int32_t charset) : fPrevious(gState.charset) {
    if (charset != gState.charset) SetCurrentCharset(charset);
}

// Restoring goes through SetCurrentCharset, so script and font ids return with the charset; if the
// charset never changed, nothing is called and a script set with SetCurrentScript inside the scope
// stays.
TCharsetSetter::~TCharsetSetter() {
    if (fPrevious != gState.charset) SetCurrentCharset(fPrevious);
}

namespace {

// The script system as the foundation asks for it.
class TModelScriptServices final : public TScriptServices {
public:
    // Constructed as a static object, this installs the services before main runs; the destructor
    // clears the pointer before the object goes away.
    TModelScriptServices() { Install(this); }
    ~TModelScriptServices() override { Install(nullptr); }

    // The :: qualifier calls the free function; an unqualified name inside the class would find
    // this override and recurse.
    int16_t GetCurrentScript() override { return ::GetCurrentScript(); }
    void SetCurrentScript(int16_t script) override { ::SetCurrentScript(script); }
    int32_t GetCurrentCharset() override { return ::GetCurrentCharset(); }
    int16_t CharsetToScript(int32_t charset) override { return ::CharsetToScript(charset); }
    int16_t GetLanguageScript() override { return ::GetLanguageScript(); }
    int IsDoubleByteScript(int16_t script) override { return ::IsDoubleByteScript(script); }
    int IsLeadByte(unsigned char b, int16_t script) override { return ::IsLeadByte(b, script); }
    int IsTrailByte(unsigned char b, int16_t script) override { return ::IsTrailByte(b, script); }
    int GetRawDoubleByte() override { return ::GetRawDoubleByte(); }
    const char* GetJISEscape(int row) override { return ::GetJISEscape(row); }
    uint16_t JISToShiftJIS(uint16_t code) override { return ::JISToShiftJIS(code); }
    uint16_t ShiftJISToJIS(uint16_t code) override { return ::ShiftJISToJIS(code); }
    uint16_t ShiftJISToEUC(uint16_t code) override { return ::ShiftJISToEUC(code); }
    uint16_t EUCToShiftJIS(uint16_t code) override { return ::EUCToShiftJIS(code); }
};

// It exists only for the installing side effects of its constructor and destructor.
TModelScriptServices gScriptServices;

}  // namespace
