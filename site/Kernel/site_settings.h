#pragma once
// The site settings the site core reads from the editor, asked anew at each question, and the
// change notices it sends the editor.

#include <cstdint>

#include "platform/win32/cstring.h"
#include "site/Kernel/brevane_api.h"

inline namespace brevane {

class TURL;
class TSiteURL;

class BREVANE_API SSiteSettings {
public:
    enum ESiteInfo {
        kMissingLocalExternsAreErrors = 0,
        kConfirmMoveRename = 1,
        kAlertLockedFiles = 2,
        kAlertBadImageMap = 3,
        kDefaultPageName = 4,
    };

    // A word of the editor's settings record (editor/foundation/services/site_settings.h),
    // asked anew each time; 0 without an editor, and for the string setting.
    static int GetBooleanSetting(ESiteInfo which);
    // "index.html" for kDefaultPageName, else empty; valid until the next call.
    static const char* GetStringSetting(ESiteInfo which);
};

// The record of command 6 of the editor component.
struct BREVANE_API TSiteUpdateRecord {
    int32_t code = 0;
    CString firstURL;
    CString secondURL;
    CString text;
};

class BREVANE_API SVQMessage {
public:
    enum EVQMessage {
        kReplaceLink = 'fsRL',
        kRepairLink = 'fsEF',
        kMovedFile = 'fsMF',
        kMovedFolder = 'fsMD',
        kRenamedFile = 'fsRF',
        kRenamedFolder = 'fsRD',
        kRenamedAnchor = 'fsRA',
        kDeleted = 'refh',
        kUnlinked = 'fsUL',
        kFindURL = 'fsFL',
    };

    // The editor takes a notice by answering non-zero. A notice it does not take (there is no
    // editor component yet, or it refused) is kept and goes first, in order, with the next
    // notice or SendPendingUpdates; answers whether this notice reached the editor.
    static int SendUpdate(EVQMessage code, TURL* first, TURL* second, const char* text);
    static int SendUpdate(EVQMessage code, const char* first, TURL* second, const char* text);
    // Answers how many notices are still kept.
    static unsigned long SendPendingUpdates();
    static unsigned long CountPendingUpdates();
    // Drops the kept notices; answers how many there were.
    static unsigned long DiscardPendingUpdates();

    static void ReceiveUpdate(EVQMessage, TSiteURL*) {}
    static void InitMessages() {}
    static void FinalizeMessages() {}
};

}  // namespace brevane
