#pragma once
// The typed reads and writes of the preference load and save over one CRegistry, and what keeps
// a stored value that cannot be read from being overwritten by the default that stood in for it.
//
// A read that fails on a value that is there but unreadable notes what the save would write for
// the field as the read left it; while the field still holds that, the save leaves the stored
// text alone, so a value edited by hand into a wrong form, or written by a later version, is
// never replaced by a default. A changed field is written as usual.

#include <string>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/shell/prefs/registry.h"

// Forgets what the last load noted (each load starts afresh).
void ForgetUnreadablePreferences();
// A list kept by hand as a whole (a section of numbered entries): the load notes it when any of
// its entries could not be read, with the text that stands for the list as loaded; the save
// skips the section while the list is still that.
void NoteUnreadableList(const char* section, const std::string& asLoaded);
bool KeepsUnreadableList(const char* section, const std::string& now);

class TPreferenceValues {
public:
    explicit TPreferenceValues(CRegistry& registry) : fRegistry(registry) {}

    // Each answers TRUE when the value read into the field, and leaves the field as it is
    // otherwise (the registry's failed flag is then set).
    BOOL ReadInt(const char* name, int32_t& field);
    // Any non-zero value reads as 1.
    BOOL ReadBool(const char* name, int32_t& field);
    BOOL ReadColor(const char* name, TRGBColor& field);
    BOOL ReadText(const char* name, CString& field);
    BOOL ReadPoint(const char* name, TPoint& field);

    void WriteInt(const char* name, int32_t value);
    void WriteColor(const char* name, const TRGBColor& color);
    void WriteText(const char* name, const char* text);
    void WritePoint(const char* name, const TPoint& point);

    CRegistry& Registry() { return fRegistry; }

private:
    void NoteIfUnreadable(const char* name, const std::string& wouldWrite);
    // read() fills a local; on success value() goes into the field, else what the save would
    // write for the field as it stands is noted when the stored value is unreadable.
    template <typename T, typename Read, typename Value>
    BOOL ReadInto(const char* name, T& field, const std::string& wouldWrite, Read read, Value value)
    {
        if (read()) {
            field = value();
            return TRUE;
        }
        NoteIfUnreadable(name, wouldWrite);
        return FALSE;
    }
    bool Keeps(const char* name, const std::string& wouldWrite);

    CRegistry& fRegistry;
};
