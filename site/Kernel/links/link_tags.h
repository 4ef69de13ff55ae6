#pragma once
// The tags whose attributes carry links, and the attributes that carry them, as the link
// parsers of the site core read and rewrite them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// Tag codes of the tokenizer's tag table.
enum : int16_t {
    kTagDOCTYPE = 1,
    kTagA = 21,
    kTagAPPLET = 22,
    kTagAREA = 23,
    kTagComment = 24,
    kTagEMBED = 26,
    kTagIMG = 28,
    kTagPARAM = 32,
    kTagBASE = 51,
    kTagLINK = 53,
    kTagMETA = 54,
    kTagSCRIPT = 56,
    kTagTITLE = 57,
    kTagBODY = 60,
    kTagFRAMESET = 61,
    kTagFRAME = 62,
    kTagFORM = 64,
    kTagNOEDIT = 74,
    kTagSELECTION = 75,
    kTagSHAPE = 78,
};

// A, AREA, BASE, LINK and SHAPE: HREF is the link, NAME the anchor name.
BREVANE_API int IsHrefTag(int tag);
// How an attribute holds its links.
enum class EURLList {
    kNone,    // no link
    kOne,     // the whole value, without the white space around it
    kSpaces,  // links parted by white space (PING, PROFILE, OBJECT's ARCHIVE)
    kCommas,  // links parted by commas (APPLET's ARCHIVE)
    kSrcset,  // image candidates: a link, then a width or density, parted by commas
};
// The way the attribute of the tag (names as written, any case) holds links, as HTML 4.01 and
// the living standard define them; APPLET's CODE and META's CONTENT need their own handling
// and answer kNone.
BREVANE_API EURLList URLAttributeForm(const char* tagName, const char* attribute);
// OBJECT's CLASSID, DATA and ARCHIVE and APPLET's ARCHIVE are read from the tag's CODEBASE.
BREVANE_API int IsCodebaseRelative(const char* tagName, const char* attribute);
// The links of a decoded value of the form: [start, end) of each, in order.
BREVANE_API std::vector<std::pair<size_t, size_t>> URLSpans(const std::string& value, EURLList form);
// An anchor the tag defines: NAME of A, or ID of any tag.
BREVANE_API int IsAnchorAttribute(int tag, const char* attribute);

// A reference resolved from a folder reference, as RFC 3986 merges them: a reference with a
// scheme, a network path or an absolute path stays; a relative one is joined to the folder and
// its dot steps removed (".." steps that climb above a relative folder stay).
BREVANE_API std::string ResolveFromFolder(const std::string& folder, const std::string& reference);
// The reference, written relative to the page, as seen from the folder (written relative to
// the page too): empty when the folder climbs out of a step nothing names.
BREVANE_API std::string RelativeToFolder(const std::string& reference, const std::string& folder);

// Equal ignoring the case of the text; upper is upper case.
BREVANE_API int IsName(const char* text, const char* upper);
// An APPLET's class URL: CODEBASE, a "/" unless it ends with one, then CODE.
BREVANE_API std::string JoinAppletURL(const char* codebase, const char* code);
// The text after the first "=" of a META refresh's CONTENT, NULL without "=".
BREVANE_API const char* RefreshURL(const char* content);
// The end tag whose content the tokenizer takes as text, as browsers do: "SCRIPT" and "STYLE";
// NULL for other tags.
BREVANE_API const char* RawTextEndTag(int tag, const char* name);

// A link value as the site takes it: without the white space around it and without one
// enclosing quote (a leading quote and every copy of it at the end).
BREVANE_API std::string CleanLinkText(const char* value);

// Where a META tag's HTTP-EQUIV leads.
enum class EMetaKind { kOther, kRefresh, kContentType };
BREVANE_API EMetaKind MetaKind(const char* httpEquiv);

}  // namespace brevane
