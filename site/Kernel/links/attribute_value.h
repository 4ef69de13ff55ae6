#pragma once
// Attribute values as a browser reads them: character references decoded ("a&amp;b.html" names
// a&b.html), each decoded byte remembering the bytes of the page it came from, and new values
// written back in the form the page used for its references.

#include <cstddef>
#include <string>
#include <vector>

#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// The white space that separates a tag's name and attributes.
inline bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class BREVANE_API TAttributeValue {
public:
    // Decodes the value as written in the page. Numeric references give their character in
    // UTF-8 (the form of file names and of URL paths); a named reference is decoded when the
    // name is one of HTML's, and one without its ";" only when no letter, digit or "=" follows
    // it (so the query "?a=1&copy=2" stays as written).
    explicit TAttributeValue(const std::string& raw);

    const std::string& GetRaw() const { return fRaw; }
    const std::string& GetText() const { return fText; }
    // Where the decoded bytes [start, end) were written in the raw value.
    size_t RawStart(size_t start) const { return start < fFrom.size() ? fFrom[start] : fRaw.size(); }
    size_t RawEnd(size_t end) const { return end == 0 ? 0 : end <= fTo.size() ? fTo[end - 1] : fRaw.size(); }

    // The decoded text as the page would write it: a character the page wrote as a reference
    // takes that reference again, an "&" stays bare where the page wrote bare ones and nothing
    // could read it as a reference, and is "&amp;" otherwise.
    std::string Encode(const std::string& text) const;
    // The raw value with the decoded bytes [start, end) replaced by text, encoded.
    std::string Replaced(size_t start, size_t end, const std::string& text) const;

private:
    std::string fRaw;
    std::string fText;
    std::vector<size_t> fFrom;  // per decoded byte: where its reference or byte starts
    std::vector<size_t> fTo;    // per decoded byte: where it ends
};

// The decoded form of a value.
BREVANE_API std::string DecodeAttribute(const std::string& raw);

}  // namespace brevane
