/*
 * Registers the program's clipboard formats and keeps their numbers in one static set of slots.
 * RegisterClipboardFormats fills the slots in a fixed order through the checked helpers.
 * ClipboardFormats hands out a read-only view of the same slots.
 */
#include "editor/shell/clipboard/clipboard_formats.h"

#include "platform/win32/cstring.h"

namespace {

TClipboardFormats& ClipboardFormatSlots() {
    // This is a function-local static, so it is made on first use and every caller shares it.
    static TClipboardFormats formats;
    return formats;
}

}  // namespace

const TClipboardFormats& ClipboardFormats() {
    return ClipboardFormatSlots();
}

CLIPFORMAT RegisterFormatChecked(const char* name) {
    UINT format = RegisterClipboardFormat(name);
    // RegisterClipboardFormat answers 0 when the name is refused.
    if (!format)
        throw kGExceptionFailed;
    return CLIPFORMAT(format);
}

CLIPFORMAT RegisterFormatFromString(int stringId) {
    CString name;
    // A string that cannot be loaded, or that loads as empty, counts as a failure just like a
    // refused name.
    if (!name.LoadString(UINT(stringId)) || name.IsEmpty())
        throw kGExceptionFailed;
    return RegisterFormatChecked(name);
}

CLIPFORMAT IllustrationFormat() {
    // Unlike the checked path, a refused registration comes back here as 0 instead of a throw.
    return CLIPFORMAT(RegisterClipboardFormat("QUORVEL QZ3"));
}

int RegisterClipboardFormats() {
    TClipboardFormats& f = ClipboardFormatSlots();
    // The first throw stops the run. Slots filled before it keep their numbers, and later slots
    // stay 0.
    try {
        f.richText = RegisterFormatChecked("Rich Text Format");
        f.fileName = RegisterFormatChecked("FileName");
        f.urlAndTitle = RegisterFormatFromString(115);
        f.netscapeImage = RegisterFormatChecked("Netscape Image Format");
        f.urlText = RegisterFormatFromString(114);
        f.textIsURL = RegisterFormatFromString(116);
        f.processTag = RegisterFormatChecked("Tessary Secret Decoder Ring");
        f.programURL = RegisterFormatChecked("Tessary URL");
        f.localTable = RegisterFormatChecked("Tessary-local Table");
        f.localAnchor = RegisterFormatChecked("Tessary-local Anchor");
        f.localHTML = RegisterFormatChecked("Tessary-local HTML");
        f.html = RegisterFormatChecked("HTML");
        f.multipleURLs = RegisterFormatChecked("Tessary-local Multiple URLs");
        f.localColor = RegisterFormatChecked("Tessary-local Color");
        f.xlTable = RegisterFormatChecked("XlTable");
        f.biff = RegisterFormatChecked("Biff");
        f.wk1 = RegisterFormatChecked("Wk1");
        f.csv = RegisterFormatChecked("Csv");
        f.shellIDList = RegisterFormatChecked("Shell IDList Array");
        f.siteURL = RegisterFormatChecked("SiteURL");
        f.fromSiteAtlas = RegisterFormatChecked("From SiteAtlas");
    } catch (...) {
        return 0;
    }
    return 1;
}
