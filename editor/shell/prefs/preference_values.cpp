/*
 * Keeps, for one run, a map of the values the last load found unreadable, each with the text form
 * the save would have written for the field as the read left it. Reads go through ReadInto, which
 * notes that form under the lower-cased "section\name" when the stored value is unreadable. Writes
 * go through Keeps, which skips the registry while the field still yields the same form. Each form
 * carries a type prefix: an int 255 is "d:000000ff", a point is "p:x,y" and text is "s:" followed
 * by the text.
 */
#include "editor/shell/prefs/preference_values_private.h"

#include <cstdio>
#include <map>

namespace {

// By "section\name" in lower case (names compare without regard to case): what the save would
// have written when the load met the value unreadable.
std::map<std::string, std::string>& Unreadable()
{
    static std::map<std::string, std::string> values;
    return values;
}

std::string KeyOf(const char* section, const char* name)
{
    // A null name gives the key "section\" used by the whole-list notes; only ASCII capitals are
    // lowered.
    std::string key = std::string(section) + '\\' + (name ? name : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

std::string NumberForm(uint32_t value)
{
    char text[16];
    // Signed fields arrive through uint32_t, so −1 becomes "d:ffffffff", which fits the 16-byte
    // buffer.
    std::snprintf(text, sizeof text, "d:%08x", value);
    return text;
}

std::string PointForm(const TPoint& point)
{
    char text[32];
    std::snprintf(text, sizeof text, "p:%d,%d", point.x, point.y);
    return text;
}

std::string TextForm(const char* text) { return std::string("s:") + (text ? text : ""); }

}  // namespace

void ForgetUnreadablePreferences() { Unreadable().clear(); }

void NoteUnreadableList(const char* section, const std::string& asLoaded)
{
    Unreadable()[KeyOf(section, nullptr)] = asLoaded;
}

bool KeepsUnreadableList(const char* section, const std::string& now)
{
    auto it = Unreadable().find(KeyOf(section, nullptr));
    return it != Unreadable().end() && it->second == now;
}

void TPreferenceValues::NoteIfUnreadable(const char* name, const std::string& wouldWrite)
{
    // Only a value that is present but unreadable is noted; a missing value is not, so the save
    // writes it.
    if (fRegistry.LastReadWasUnreadable())
        Unreadable()[KeyOf(fRegistry.GetSectionName(), name)] = wouldWrite;
}

bool TPreferenceValues::Keeps(const char* name, const std::string& wouldWrite)
{
    auto it = Unreadable().find(KeyOf(fRegistry.GetSectionName(), name));
    if (it == Unreadable().end())
        return false;
    if (it->second == wouldWrite)
        return true;
    // Erasing the note means that once the field has changed it is written from then on, even if
    // it returns to its old value later in the run.
    Unreadable().erase(it);  // the field changed: the new value replaces the stored one
    return false;
}

BOOL TPreferenceValues::ReadInt(const char* name, int32_t& field)
{
    DWORD value = 0;
    return ReadInto(name, field, NumberForm(uint32_t(field)), [&] { return fRegistry.ReadDWord(name, value); },
                    [&] { return int32_t(value); });
}

BOOL TPreferenceValues::ReadBool(const char* name, int32_t& field)
{
    if (!ReadInt(name, field))
        return FALSE;
    // The stored number is normalised, so 7 reads as 1. An unreadable value was already noted by
    // ReadInt in number form, which WriteInt compares against.
    field = field != 0;
    return TRUE;
}

BOOL TPreferenceValues::ReadColor(const char* name, TRGBColor& field)
{
    DWORD value = 0;
    // Both the note and WriteColor use GetPaletteRGB, so an unchanged colour gives the same form
    // on both sides.
    return ReadInto(name, field, NumberForm(field.GetPaletteRGB()), [&] { return fRegistry.ReadDWord(name, value); },
                    [&] { return TRGBColor(COLORREF(value)); });
}

BOOL TPreferenceValues::ReadText(const char* name, CString& field)
{
    CString value;
    return ReadInto(name, field, TextForm(field), [&] { return fRegistry.ReadString(name, value); },
                    [&] { return value; });
}

BOOL TPreferenceValues::ReadPoint(const char* name, TPoint& field)
{
    TPoint value;
    return ReadInto(name, field, PointForm(field), [&] { return fRegistry.ReadPoint(name, value); },
                    [&] { return value; });
}

void TPreferenceValues::WriteInt(const char* name, int32_t value)
{
    if (!Keeps(name, NumberForm(uint32_t(value))))
        fRegistry.WriteDWord(name, DWORD(value));
}

void TPreferenceValues::WriteColor(const char* name, const TRGBColor& color)
{
    const COLORREF value = color.GetPaletteRGB();
    if (!Keeps(name, NumberForm(value)))
        fRegistry.WriteDWord(name, value);
}

void TPreferenceValues::WriteText(const char* name, const char* text)
{
    if (!Keeps(name, TextForm(text)))
        fRegistry.WriteString(name, text);
}

void TPreferenceValues::WritePoint(const char* name, const TPoint& point)
{
    if (!Keeps(name, PointForm(point)))
        fRegistry.WritePoint(name, point);
}
