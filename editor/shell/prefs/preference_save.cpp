/*
 * Writes gPreferences to the settings in the same section order the load reads, creating any
 * section that is missing. Each value goes through TPreferenceValues, so a value the last load
 * found unreadable, and that still holds the same contents, is left as stored. The aliases and the
 * Switch To list write their own sections.
 */
#include "editor/shell/prefs/preference_store.h"

#include <unistd.h>

#include <climits>

#include "editor/foundation/services/preferences.h"
#include "editor/model/fonts/script_system.h"
#include "editor/shell/prefs/preference_lists_private.h"
#include "editor/shell/prefs/preference_values_private.h"

namespace {

// Makes (or opens) the section and writes its numbers, flags and colours; false when it cannot
// be made.
bool WriteSection(TPreferenceValues& values, const char* section)
{
    if (!values.Registry().CreateSection(section))
        return false;
    WriteSectionSettings(values, section);
    return true;
}

// The working directory written is the process's current one, or the root when getcwd fails, for
// example on a path longer than PATH_MAX. Visibility is stored for every place but the last, the
// pasteboard size.
void WriteOther(TPreferenceValues& values)
{
    if (!WriteSection(values, kOtherSection))
        return;
    for (int i = 0; i < TPreferences::kPaletteCount; ++i)
        values.WritePoint(kPaletteNames[i], gPreferences.palettePlaces[i]);
    for (int i = 0; i < TPreferences::kPaletteCount - 1; ++i)
        values.WriteInt(CString(kPaletteNames[i]) + " Visible", gPreferences.paletteVisible[i]);
    char folder[PATH_MAX];
    values.WriteText("Working Directory", getcwd(folder, sizeof folder) ? folder : "/");
    values.WriteText("8bpp Color Palette", gPreferences.paletteFile);
}

void WriteInternational(TPreferenceValues& values)
{
    // Like the load, this opens the section without the table settings, so only these values are
    // written. The language comes from GetLanguageName rather than from the record.
    if (!values.Registry().CreateSection(kInternationalSection))
        return;
    values.WriteText("Language", GetLanguageName());
    values.WriteInt("Charset", gPreferences.charset);
    for (int pair = 0; pair < TPreferences::kScriptFontCount / 2; ++pair) {
        values.WriteText(ScriptFontValueName(pair, 0), gPreferences.scriptFonts[2 * pair]);
        values.WriteText(ScriptFontValueName(pair, 1), gPreferences.scriptFonts[2 * pair + 1]);
    }
}

}  // namespace

void SavePreferences()
{
    CRegistry registry;
    if (!registry.IsConnected())
        return;
    TPreferenceValues values(registry);
    if (WriteSection(values, kGeneralSection))
        values.WriteText("Remote Browser", gPreferences.remoteBrowser);
    if (WriteSection(values, kPageSection))
        values.WriteText("Background Image", gPreferences.GetBackgroundImagePath());
    if (WriteSection(values, kResourcesSection))
        values.WriteText("Image Folder", gPreferences.imageFolder.FullPath());
    WriteLocalAliases(values);
    WriteSection(values, kHTMLSection);
    WriteSwitchToApps(values);
    WriteSection(values, kActiveContentSection);
    WriteOther(values);
    WriteInternational(values);
    WriteSection(values, kWarningsSection);
}
