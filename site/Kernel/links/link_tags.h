#pragma once
// The tags whose attributes carry links, and the attributes that carry them, as the link
// parsers of the site core read and rewrite them.

#include <cstdint>
#include <string>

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
// EMBED, IMG and FRAME: SRC and LOWSRC.
BREVANE_API int IsSourceTag(int tag);
// The attribute of the tag (any case) whose value is a link or an anchor name, other than the
// ones of APPLET and META that need their own handling.
BREVANE_API int IsURLAttribute(int tag, const char* name);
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
