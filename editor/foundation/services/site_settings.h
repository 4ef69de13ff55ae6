#pragma once
// The site-settings record the editor component answers to command 5; the caller deletes it.

#include "platform/win32/cstring.h"

struct TSiteSettings {
    // Check states, stored under the site key: "MissingLocalExternsAreErrors",
    // "ConfirmMoveRename", "AlertBadImageMap", "AlertLockedFiles", "AutoDetails" and
    // "ServerEncounter"; all checked by default.
    enum { kCheckCount = 6, kServerEncounter = 5 };
    int checks[kCheckCount] = {1, 1, 1, 1, 1, 1};
    CString text;
    int value = 0;
};

// NULL when the editor component gives none.
TSiteSettings* GetSiteSettings();
