#pragma once
// Loading the preferences record (gPreferences) from the settings at start-up and saving it at
// exit and after the preferences sheet is accepted. A load that finds any section or value
// missing saves the complete set at once, so the next load finds every value; a value that is
// there but cannot be read keeps its default for the run and is left as stored by the saves
// (see preference_values_private.h).

#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

// The section names below the root.
extern const char kGeneralSection[];
extern const char kPageSection[];
extern const char kResourcesSection[];
extern const char kServerSection[];
extern const char kHTMLSection[];
extern const char kSwitchToSection[];
extern const char kActiveContentSection[];
extern const char kOtherSection[];
extern const char kInternationalSection[];
extern const char kWarningsSection[];
extern const char kSiteSection[];

// Resets gPreferences to the defaults (palette places computed for the work area), then reads
// every section; changes to the stored working directory (to "/" when it is gone). Does nothing
// without a connection: the record keeps what it holds.
void LoadPreferences();
// Writes gPreferences, every section and value; nothing without a connection.
void SavePreferences();
// The defaults of every field the load reads, including the palette places and the fonts of
// each script (handed to the script system).
void ResetPreferences();
// Changes to the folder; to "/" when that fails.
void RestoreWorkingDirectory(const char* folder);

// The program's folder followed by "/Tessary_Resources", made once per run.
const CString& GetDefaultResourcesFolder();

// The client area of the desktop less its panels.
void GetWorkArea(RECT& out);
// The main window's default rectangle: centred with a 178-pixel column for the palettes on its
// right, as high as the work area.
void GetDefaultMainFrameRect(RECT& out);
