/*
 * Reads and writes preference values kept as registry entries. Two tables map each named value of
 * a section to a field of gPreferences. The local aliases and the Switch To programs are stored as
 * a count followed by numbered entries. When such a list cannot be read in full, its text form
 * goes to NoteUnreadableList. Before writing, KeepsUnreadableList is asked with the current form,
 * and when it answers true the stored list is left as it is.
 */
#include "editor/shell/prefs/preference_lists_private.h"

#include <cstring>
#include <vector>

#include "editor/shell/prefs/preference_store.h"

// Each entry names a value of its section and the index in gPreferences.pageColors it fills, e.g.
// "Background Color" fills index 7.
const TColorSetting kPageColorSettings[7] = {
    {kPageSection, "Text Color", 0},        {kPageSection, "Background Color", 7},
    {kPageSection, "Link Color", 1},        {kPageSection, "Visited Link Color", 3},
    {kPageSection, "Active Link Color", 2}, {kHTMLSection, "Comment Color", 6},
    {kHTMLSection, "Tag Color", 5},
};

// Each entry gives the section, the value name, the TPreferences member, whether it is read as a
// boolean, and an optional name used only when writing.
const TNumberSetting kNumberSettings[22] = {
    {kGeneralSection, "Follow Links In", &TPreferences::followLinksIn, false, nullptr},
    {kGeneralSection, "Open Pages In", &TPreferences::openPagesIn, false, nullptr},
    // One value: names compare without regard to case.
    {kGeneralSection, "Use IE for Preview Mode", &TPreferences::useBrowserForPreview, true, "Use IE For Preview Mode"},
    {kGeneralSection, "Save before previewing in IE", &TPreferences::saveBeforePreview, true, nullptr},
    {kGeneralSection, "Save automatically before previewing in IE.", &TPreferences::saveAutomaticallyBeforePreview,
     true, nullptr},
    {kGeneralSection, "Show Toolbars", &TPreferences::showToolbars, true, nullptr},
    {kPageSection, "File Suffix", &TPreferences::fileSuffix, false, nullptr},
    {kPageSection, "Line Break", &TPreferences::lineBreak, false, nullptr},
    {kResourcesSection, "Map Format", &TPreferences::mapFormat, false, nullptr},
    {kResourcesSection, "Case Sensitive", &TPreferences::caseSensitive, false, nullptr},
    {kHTMLSection, "Text Size", &TPreferences::sourceTextSize, false, nullptr},
    {kHTMLSection, "Text Align", &TPreferences::sourceTextAlign, false, nullptr},
    {kHTMLSection, "Save selection using HTML comment tags", &TPreferences::saveSelectionComments, true, nullptr},
    {kActiveContentSection, "Java Enabled", &TPreferences::javaEnabled, true, nullptr},
    {kActiveContentSection, "Run Java Applets in Edit Mode", &TPreferences::runAppletsInEditMode, true, nullptr},
    {kActiveContentSection, "Reload Java Applets On Switch To Browse Mode", &TPreferences::reloadAppletsOnSwitch, true,
     nullptr},
    {kActiveContentSection, "Use CLASSPATH Environment Variable", &TPreferences::useClasspath, true, nullptr},
    {kActiveContentSection, "ActiveX Controls Enabled", &TPreferences::activeXEnabled, true, nullptr},
    {kActiveContentSection, "Create ActiveX Controls in Edit Mode", &TPreferences::createActiveXInEditMode, true,
     nullptr},
    {kOtherSection, "Transfer Rate", &TPreferences::transferRate, false, nullptr},
    {kWarningsSection, "Show Site Search", &TPreferences::showSiteSearch, true, nullptr},
    {kWarningsSection, "Show Frame Rename", &TPreferences::showFrameRename, true, nullptr},
};

// Sections are matched by pointer, not by text, so section must be the very constant the tables
// use, such as kPageSection.
void ReadSectionSettings(TPreferenceValues& values, const char* section)
{
    for (const TNumberSetting& number : kNumberSettings) {
        if (number.section != section)
            continue;
        // Flagged entries are read as booleans into their member, the others as integers.
        if (number.flag)
            values.ReadBool(number.name, gPreferences.*number.field);
        else
            values.ReadInt(number.name, gPreferences.*number.field);
    }
    for (const TColorSetting& color : kPageColorSettings)
        if (color.section == section)
            values.ReadColor(color.name, gPreferences.pageColors[color.index]);
}

void WriteSectionSettings(TPreferenceValues& values, const char* section)
{
    // Every number, flagged ones too, is written as an integer, under writtenName when one is
    // given. For example, the preview value is read as "Use IE for Preview Mode" and written as
    // "Use IE For Preview Mode".
    for (const TNumberSetting& number : kNumberSettings)
        if (number.section == section)
            values.WriteInt(number.writtenName ? number.writtenName : number.name, gPreferences.*number.field);
    for (const TColorSetting& color : kPageColorSettings)
        if (color.section == section)
            values.WriteColor(color.name, gPreferences.pageColors[color.index]);
}

const char* const kPaletteNames[TPreferences::kPaletteCount] = {"eAttributesInspector", "eColorPanel",
                                                                "ePasteboard", "ePasteboardSize"};

namespace {

// Half of kScriptFontCount, since each script has two fonts, a P one and an M one.
const char* const kScriptNames[TPreferences::kScriptFontCount / 2] = {"Ascii", "Japanese", "Korean",
                                                                      "TradChinese", "SimpChinese"};

CString Numbered(const char* prefix, int i)
{
    // e.g. Numbered("URL.", 2) gives "URL.2"; the value is widened to long to match %ld.
    CString name;
    name.Format("%s%ld", prefix, long(i));
    return name;
}

// The text after the last slash of a path, when any follows.
CString FileNamePart(const CString& path)
{
    // e.g. "/tools/edit" gives "edit", while "/tools/" or a path without a slash comes back whole.
    const char* slash = std::strrchr(path, '/');
    return (slash && slash[1]) ? CString(slash + 1) : path;
}

std::string AliasListForm()
{
    // A count, then each URL and folder with a NUL before every text; e.g. one alias gives "1",
    // NUL, the URL, NUL, the folder.
    std::string form = std::to_string(gPreferences.localAliasCount);
    for (uint32_t i = 0; i < gPreferences.localAliasCount; ++i)
        form += std::string(1, '\0') + gPreferences.localAliasURLs[i] + '\0' + gPreferences.localAliasFolders[i];
    return form;
}

}  // namespace

// e.g. pair 1 with which 0 gives "Japanese P Font"; any which other than 0 gives the M font.
CString ScriptFontValueName(int pair, int which)
{
    return CString(kScriptNames[pair]) + (which == 0 ? " P Font" : " M Font");
}

void ReadLocalAliases(TPreferenceValues& values)
{
    CRegistry& registry = values.Registry();
    // Without the section nothing is read and the aliases are not applied.
    if (!registry.OpenSection(kServerSection))
        return;
    bool unreadable = false;
    int32_t count = 0;
    // A count of 0 sets an empty list; a negative count is handled like an unreadable one.
    if (values.ReadInt("Number of Local Aliases", count) && count >= 0) {
        std::vector<CString> urls(count), folders(count);
        std::vector<const char*> urlTexts(count), folderTexts(count);
        for (int32_t i = 0; i < count; ++i) {
            values.ReadText(Numbered("URL.", i), urls[i]);
            unreadable = unreadable || registry.LastReadWasUnreadable();
            values.ReadText(Numbered("Local.", i), folders[i]);
            unreadable = unreadable || registry.LastReadWasUnreadable();
            // These pointers point into urls and folders, which stay alive until SetLocalAliases
            // has returned.
            urlTexts[i] = urls[i];
            folderTexts[i] = folders[i];
        }
        gPreferences.SetLocalAliases(uint32_t(count), urlTexts.data(), folderTexts.data());
    } else {
        // The aliases held before stay in place in this branch.
        unreadable = registry.LastReadWasUnreadable() || count < 0;
    }
    // The form is taken after SetLocalAliases, so it records the list just read.
    if (unreadable)
        NoteUnreadableList(kServerSection, AliasListForm());
    // Applied whenever the section opened, from whatever list gPreferences holds now.
    TPreferences::ApplyLocalAliases();
}

void WriteLocalAliases(TPreferenceValues& values)
{
    // When KeepsUnreadableList answers true for the current list, nothing is written.
    if (KeepsUnreadableList(kServerSection, AliasListForm()))
        return;
    CRegistry& registry = values.Registry();
    if (!registry.CreateSection(kServerSection))
        return;
    registry.WriteDWord("Number of Local Aliases", gPreferences.localAliasCount);
    for (uint32_t i = 0; i < gPreferences.localAliasCount; ++i) {
        registry.WriteString(Numbered("URL.", int(i)), gPreferences.localAliasURLs[i]);
        registry.WriteString(Numbered("Local.", int(i)), gPreferences.localAliasFolders[i]);
    }
}

// Answers true when part of the list could not be read, and false when the section is missing.
bool ReadSwitchToApps(TPreferenceValues& values)
{
    CRegistry& registry = values.Registry();
    if (!registry.OpenSection(kSwitchToSection))
        return false;
    int32_t count = 0;
    if (!values.ReadInt("Number of Switch To Apps", count))
        return registry.LastReadWasUnreadable();
    bool unreadable = count < 0;
    for (int32_t i = 0; i < count; ++i) {
        CString path, name;
        // An entry whose path cannot be read is skipped; e.g. with path.1 missing, only entries 0
        // and 2 are added.
        if (!registry.ReadString(Numbered("path.", i), path)) {
            unreadable = unreadable || registry.LastReadWasUnreadable();
            continue;  // a name without its program names nothing
        }
        // A missing name falls back to the path's file name.
        if (!registry.ReadString(Numbered("name.", i), name)) {
            unreadable = unreadable || registry.LastReadWasUnreadable();
            name = FileNamePart(path);
        }
        gPreferences.AddSwitchToApp(path, name);
    }
    return unreadable;
}

void WriteSwitchToApps(TPreferenceValues& values)
{
    CRegistry& registry = values.Registry();
    // A kept list leaves the section and its entries alone. Otherwise the section is deleted
    // first, so no entry numbered beyond the new count survives.
    const bool keep = KeepsUnreadableList(kSwitchToSection, SwitchToListForm());
    if (!keep)
        registry.DeleteSection(kSwitchToSection);
    if (!registry.CreateSection(kSwitchToSection))
        return;
    if (!keep) {
        const int count = int(gPreferences.switchToApps.size());
        registry.WriteDWord("Number of Switch To Apps", DWORD(count));
        // All paths are written first, then all names, under the same numbers.
        for (int i = 0; i < count; ++i)
            registry.WriteString(Numbered("path.", i), gPreferences.switchToApps[i].path);
        for (int i = 0; i < count; ++i)
            registry.WriteString(Numbered("name.", i), gPreferences.switchToApps[i].name);
    }
    // Launched is written whenever the section can be created, whether the list was kept or not.
    values.WriteInt("Launched", gPreferences.launched);
}

// Same shape as the alias form: the count, then a NUL before each path and each name.
std::string SwitchToListForm()
{
    std::string form = std::to_string(gPreferences.switchToApps.size());
    for (const TSwitchToApp& app : gPreferences.switchToApps)
        form += std::string(1, '\0') + app.path.GetString() + '\0' + app.name.GetString();
    return form;
}
