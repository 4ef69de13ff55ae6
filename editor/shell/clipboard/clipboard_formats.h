#pragma once
// The clipboard formats the program reads and writes, registered once at start in a fixed order,
// and the blocks of the program's own formats.

#include <cstdint>

#include "platform/mfc/ole_data.h"

struct TClipboardFormats {
    CLIPFORMAT richText = 0;       // "Rich Text Format"
    CLIPFORMAT fileName = 0;       // "FileName": a path, NUL-ended
    CLIPFORMAT urlAndTitle = 0;    // string 115: the 2048-byte URL-and-title block
    CLIPFORMAT netscapeImage = 0;  // "Netscape Image Format"
    CLIPFORMAT urlText = 0;        // string 114: a URL as text
    CLIPFORMAT textIsURL = 0;      // string 116: the plain text is a URL
    CLIPFORMAT processTag = 0;     // "Tessary Secret Decoder Ring": the program-and-process tag
    CLIPFORMAT programURL = 0;     // "Tessary URL"
    CLIPFORMAT localTable = 0;     // "Tessary-local Table"
    CLIPFORMAT localAnchor = 0;    // "Tessary-local Anchor"
    CLIPFORMAT localHTML = 0;      // "Tessary-local HTML", also the program's scrap number
    CLIPFORMAT html = 0;           // "HTML"
    CLIPFORMAT multipleURLs = 0;   // "Tessary-local Multiple URLs"
    CLIPFORMAT localColor = 0;     // "Tessary-local Color"
    CLIPFORMAT xlTable = 0;        // "XlTable"
    CLIPFORMAT biff = 0;           // "Biff"
    CLIPFORMAT wk1 = 0;            // "Wk1"
    CLIPFORMAT csv = 0;            // "Csv"
    CLIPFORMAT shellIDList = 0;    // "Shell IDList Array"
    CLIPFORMAT siteURL = 0;        // "SiteURL"
    CLIPFORMAT fromSiteAtlas = 0;  // "From SiteAtlas"
};

// The numbers, zero until RegisterClipboardFormats ran.
const TClipboardFormats& ClipboardFormats();
// Registers every format in order; 1 on success, 0 when one was refused (start-up then fails).
int RegisterClipboardFormats();
// The format named by a string resource, and a named format; both throw kGExceptionFailed when
// the name cannot be had or is refused.
CLIPFORMAT RegisterFormatFromString(int stringId);
CLIPFORMAT RegisterFormatChecked(const char* name);
// The illustration format, registered on demand.
CLIPFORMAT IllustrationFormat();

// Thrown by the registration calls.
enum TGException { kGExceptionFailed = 0 };

// The program-and-process tag: the application's name (at most 259 bytes, NUL-ended) and the
// process id.
struct TProcessTag {
    char name[260];
    uint32_t processId;
};
static_assert(sizeof(TProcessTag) == 264, "the tag is 264 bytes");

// The URL-and-title block: each text at most 1024 bytes, padded with NULs.
constexpr int kURLAndTitleSize = 2048;
