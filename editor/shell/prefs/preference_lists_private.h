#pragma once
// What the load and the save of the preferences share: the tables of values that are read and
// written alike, and the numbered lists (local aliases, Switch To programs).

#include <string>

#include "editor/foundation/services/preferences.h"
#include "editor/shell/prefs/preference_values_private.h"

struct TColorSetting {
    const char* section;
    const char* name;
    int index;  // into TPreferences::pageColors
};
extern const TColorSetting kPageColorSettings[7];

// A number or a flag of the record: read as stored (a flag: any non-zero as 1), written under
// writtenName when it has one, else under its name.
struct TNumberSetting {
    const char* section;
    const char* name;
    int32_t TPreferences::*field;
    bool flag;
    const char* writtenName;
};
extern const TNumberSetting kNumberSettings[22];

// The numbers, flags and colours of the section, read into gPreferences or written from it.
void ReadSectionSettings(TPreferenceValues& values, const char* section);
void WriteSectionSettings(TPreferenceValues& values, const char* section);

// The point names of the palettes: inspector, colour panel, pasteboard, pasteboard size.
extern const char* const kPaletteNames[TPreferences::kPaletteCount];

// "Ascii P Font" ... "SimpChinese M Font": pair in the record's order, which 0 proportional,
// 1 monospaced.
CString ScriptFontValueName(int pair, int which);

// Reads "Server" into the record's aliases and applies them whenever the section opens.
void ReadLocalAliases(TPreferenceValues& values);
void WriteLocalAliases(TPreferenceValues& values);
// Reads "Switch To Apps" as pairs: an index whose path reads gives one program, named by its
// "name." entry or, without one, by the file name of its path. TRUE when an entry (or the count)
// was there but could not be read.
bool ReadSwitchToApps(TPreferenceValues& values);
// Writes "Switch To Apps" afresh (entries beyond the count go), with "Launched".
void WriteSwitchToApps(TPreferenceValues& values);
// The text that stands for the Switch To list of the record.
std::string SwitchToListForm();
