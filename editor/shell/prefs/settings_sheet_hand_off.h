#pragma once
// The hand-off of the preferences to the preferences sheet and back: the sheet works on a copy;
// only when it is accepted does the copy become the record, which is then saved, and the site
// components hear of the change (the case-sensitivity preference, and one refresh notice for
// each local alias that was added, changed or removed).

#include <cstdint>
#include <functional>

#include "editor/foundation/services/preferences.h"
#include "platform/win32/cstring.h"

// The notice record of the editor component's command 6, laid out as the site core sends it.
struct TEditorNoticeRecord {
    int32_t code = 0;
    CString firstURL;
    CString secondURL;
    CString text;
};

// Runs the sheet modally on the copy; answers IDOK when the user accepted it.
typedef std::function<int(TPreferences& copy)> TPreferencesSheetRunner;

// Runs the sheet on a copy of gPreferences. Unless it answers IDOK nothing changes. Accepted:
// the copy becomes the record, its aliases are applied, every alias URL added, changed or removed
// gets a 'refh' notice to "Tessary" (command 6), the record is saved, "Brevane" gets command 0
// with the case-sensitivity preference and "Vandrel" command 7; a changed case sensitivity also
// sends "Vandrel" command 25 and "Tessary" command 27. Answers the sheet's result.
int RunSettingsSheet(const TPreferencesSheetRunner& runSheet);
