/*
 * Maps the program's cursor kinds to handles, loaded once from a table of standard cursor ids and
 * resource ids, and builds the shared dialog font for the current script. Until LoadCursors runs,
 * every kind shows the arrow, because unloaded or out-of-range kinds fall back to kind 0 and then
 * to the system arrow. GetDialogFont keeps one font in function statics and rebuilds it whenever
 * the current script differs from the one it was made for.
 */
#include "editor/foundation/drawing/cursor_shapes.h"

#include <cstring>

#include "editor/foundation/text/script_services.h"
#include "platform/mfc/cursor.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

constexpr int kCursorKinds = 22;

// What each kind shows: a standard cursor, or a cursor resource of the resource module.
struct TCursorSource {
    bool standard;
    uintptr_t id;
};

// Indexed by cursor kind, so its order must follow the kinds listed with SetCursorShape.
const TCursorSource kCursorSources[kCursorKinds] = {
    {true, 32512},  {true, 32513},  {true, 32515},  {true, 32514},  {false, 2070}, {false, 2246},
    {true, 32645},  {true, 32644},  {true, 32643},  {true, 32642},  {true, 32512}, {true, 32512},
    {true, 32512},  {true, 32512},  {false, 30981}, {false, 30980}, {false, 2054}, {false, 2055},
    {false, 2053},  {false, 2056},  {false, 2057},  {false, 2058},
};

HCURSOR gCursors[kCursorKinds] = {};

}  // namespace

void LoadCursors() {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    AfxLoadResourceModule();
    for (int kind = 0; kind < kCursorKinds; ++kind) {
        const TCursorSource& source = kCursorSources[kind];
        // A null module asks the system for its own cursor of that id; otherwise the id is looked
        // up in the resource module loaded just above.
        HINSTANCE module = source.standard ? nullptr : AfxGetResourceHandle();
        gCursors[kind] = LoadCursor(module, MAKEINTRESOURCE(source.id));
        // Without the resource module its cursors show as the arrow rather than as none.
        if (gCursors[kind] == nullptr)
            gCursors[kind] = arrow;
    }
}

void SetCursorShape(int kind) {
    if (kind < 0 || kind >= kCursorKinds || gCursors[kind] == nullptr)
        kind = 0;
    HCURSOR cursor = gCursors[kind];
    SetCursor(cursor ? cursor : LoadCursor(nullptr, IDC_ARROW));
}

namespace {

constexpr UINT kDialogFaceString = 128;

BYTE CharsetOfScript(int16_t script) {
    switch (script) {
    case kJapaneseScript: return SHIFTJIS_CHARSET;
    case kTradChineseScript: return CHINESEBIG5_CHARSET;
    case kKoreanScript: return HANGEUL_CHARSET;
    case kSimpChineseScript: return GB2312_CHARSET;
    default: return ANSI_CHARSET;
    }
}

}  // namespace

CFont* GetDialogFont() {
    static CFont* font = nullptr;
    static int16_t madeFor = -1;
    int16_t script = TScriptServices::Get().GetCurrentScript();
    if (font != nullptr && script == madeFor)
        return font;
    // On the first call font is null, and deleting it does nothing.
    delete font;
    madeFor = script;
    LOGFONT log = {};
    log.lfHeight = 100;  // tenths of a point
    log.lfWeight = FW_NORMAL;
    log.lfQuality = PROOF_QUALITY;
    log.lfPitchAndFamily = DEFAULT_PITCH;
    log.lfCharSet = CharsetOfScript(script);
    const char* face = AfxFindString(kDialogFaceString);
    // At most LF_FACESIZE - 1 characters are copied into a zeroed LOGFONT, so the face name always
    // stays terminated.
    strncpy(log.lfFaceName, face ? face : "", LF_FACESIZE - 1);
    font = new CFont;
    if (!font->CreatePointFontIndirect(&log)) {
        // The stock system font stands in; the wrapper only names it.
        font->CreateStockObject(SYSTEM_FONT);
    }
    return font;
}
