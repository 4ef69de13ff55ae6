/*
 * Reads server-side image map files in the CERN or NCSA form into a TImageMap of areas and a
 * default link, and writes them back. ReadMapText detects the form and line end, then ParseMap
 * walks the text with TMapScanner, collecting a TFoundEntry for each line. A second pass gives
 * every kept entry the text that stood before it, while the map's layout takes the default entry
 * and the file's tail. WriteServerMap replays that recorded text when the output's form and line
 * end match the file's, so untouched entries come out byte for byte. Entries whose geometry
 * changed, and new areas, are written fresh by each shape's line writer.
 */
#include "editor/images/map_file.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/text/stream.h"
#include "editor/foundation/urls/safe_save.h"
#include "editor/images/image_map.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_names.h"

namespace {

// ReadMapText tells parse errors from other thrown codes by this value and turns only these into a
// null map.
constexpr long kParseError = kThrownUnsupportedOrOutOfRange;

// IsWhite counts line ends and IsBlank does not; IsBlank finds trailing blanks that stay on the
// same line.
bool IsWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The keywords, one row per area kind and the default line; column 0 CERN, 1 NCSA.
const char* const kKeywords[4][2] = {
    {"rectangle", "rect"}, {"circle", "circle"}, {"polygon", "poly"}, {"default", "default"}};

// A cursor over the file's text. Every step is bounded by the text's length; the parse errors
// are the long 2.
class TMapScanner {
public:
    TMapScanner(const char* text, size_t length) : fText(text), fLength(length), fPos(0), fLastEnd(0) {}

    // Past the end both answer -1, which no character test matches, so every scanning loop stops
    // at the text's end.
    int Peek() const { return fPos < fLength ? (unsigned char)fText[fPos] : -1; }
    int Get() { return fPos < fLength ? (unsigned char)fText[fPos++] : -1; }
    void Unget() {
        if (fPos > 0)
            fPos--;
    }
    bool AtEnd() const { return fPos >= fLength; }
    size_t GetPosition() const { return fPos; }
    // Clamped to the length, so a position past the end just means the end.
    void SetPosition(size_t pos) { fPos = pos < fLength ? pos : fLength; }
    // Just after the last character a token, number or punctuation consumed.
    size_t GetLastEnd() const { return fLastEnd; }
    void MarkEnd() { fLastEnd = fPos; }
    const char* GetText() const { return fText; }
    size_t GetLength() const { return fLength; }

    void SkipWhite() {
        while (fPos < fLength && IsWhite((unsigned char)fText[fPos]))
            fPos++;
    }

    // Skip white space, one character that must be p, skip white space.
    void Punctuation(int p) {
        SkipWhite();
        if (Get() != p)
            throw kParseError;
        fLastEnd = fPos;
        SkipWhite();
    }

    // Skip white space; a "(" is consumed (and white space after it), anything else stays.
    bool OptionalParen() {
        SkipWhite();
        if (Peek() != '(')
            return false;
        fPos++;
        fLastEnd = fPos;
        SkipWhite();
        return true;
    }

    // A signed decimal integer after white space; no digits or too large a value is an error.
    int32_t Number() {
        SkipWhite();
        int sign = 1;
        if (Peek() == '+' || Peek() == '-') {
            sign = Get() == '-' ? -1 : 1;
        }
        // A sign with nothing but white space or no digit after it is an error, so "- 5" fails.
        // "-12" gives sign -1 and value 12, so the result is -12.
        if (!IsDigit(Peek()))
            throw kParseError;
        int64_t value = 0;
        while (IsDigit(Peek())) {
            value = value * 10 + (Get() - '0');
            // The limit is checked after every digit, so a long run of digits stops at the first
            // one that takes it past the limit.
            if (value > kMostMapCoordinate)
                throw kParseError;
        }
        fLastEnd = fPos;
        return int32_t(sign * value);
    }

    // A run of non-white-space characters, at most kMostMapTokenLength of them.
    void Token(size_t& start, size_t& length) {
        start = fPos;
        while (fPos < fLength && !IsWhite((unsigned char)fText[fPos])) {
            fPos++;
            // A token of exactly kMostMapTokenLength characters passes; one more throws.
            if (fPos - start > kMostMapTokenLength)
                throw kParseError;
        }
        // The length is zero when the cursor already stood on white space or at the end; Link
        // rejects that.
        length = fPos - start;
        fLastEnd = fPos;
    }

    // Skip white space; the link token, which must be there and not be empty.
    void Link(size_t& start, size_t& length) {
        SkipWhite();
        if (AtEnd())
            throw kParseError;
        Token(start, length);
        if (length == 0)
            throw kParseError;
    }

private:
    const char* fText;
    size_t fLength;
    size_t fPos;
    size_t fLastEnd;
};

// An entry found in the file: where it stands, and what it made.
struct TFoundEntry {
    size_t start = 0;  // the keyword
    size_t end = 0;    // after what was parsed
    size_t after = 0;  // after its trailing blanks and line end
    std::unique_ptr<TMapFileEntry> entry;
    TImageShape* area = nullptr;  // null for a default line
};

std::string LinkTextOf(const TURLHandle& link, const TURL* relativeTo) {
    if (!link.GetURL())
        return kURLNotSupplied;
    const char* text = relativeTo ? link.GetRelativeTo(relativeTo) : link.GetURL()->GetEscapedString(1);
    return text ? std::string(text) : std::string(kURLNotSupplied);
}

TURLHandle LinkFromText(const std::string& text) {
    if (text == kURLNotSupplied)
        return TURLHandle();
    return TURLHandle(text.c_str(), nullptr);
}

bool SamePoints(const TPointList& a, const TPointList& b) {
    if (a.GetCount() != b.GetCount())
        return false;
    for (unsigned long i = 0; i < a.GetCount(); i++)
        if (a.GetPoint(i) != b.GetPoint(i))
            return false;
    return true;
}

// Whether the area still has the geometry its file entry was read with.
bool KeepsGeometry(const TImageShape* area, const TMapFileEntry* entry) {
    if (!entry || area->GetScale() != TZoomScale() || area->GetBounds() != entry->bounds)
        return false;
    if (area->GetShapeKind() == kPolygonShape)
        return SamePoints(static_cast<const TPolygonShape*>(area)->GetPoints(), entry->points);
    return true;
}

void Put(TOutputStream* stream, const std::string& text) {
    if (!text.empty())
        stream->Write(text.data(), int(text.size()));
}

void Put(TOutputStream* stream, const char* text) { stream->Write(text, int(strlen(text))); }

void PutSpaces(TOutputStream* stream, size_t count) {
    for (size_t i = 0; i < count; i++)
        stream->PutChar(' ');
}

// Reads the whole stream; false when it holds more than a map file may.
bool ReadAll(TInputStream* stream, std::string& out) {
    out.clear();
    char block[16384];
    for (;;) {
        // A short read ends the loop, which covers 0 and negative counts as well. The size check
        // comes after the append, so the text may hold up to one block past the limit before false
        // is returned.
        const int n = stream->Read(block, int(sizeof block));
        if (n > 0)
            out.append(block, size_t(n));
        if (out.size() > kMostMapFileBytes)
            return false;
        if (n < int(sizeof block))
            return true;
    }
}

// Parses the text into the map and the entries found, in file order.
void ParseMap(TImageMap* map, TMapScanner& in, int form, std::vector<TFoundEntry>& found) {
    const char* text = in.GetText();
    // Any form other than CERN reads the NCSA keywords.
    const int column = form == kCERNMapForm ? 0 : 1;
    for (;;) {
        in.SkipWhite();
        if (in.AtEnd())
            break;
        const size_t start = in.GetPosition();
        // A '#' counts only where an entry could start, after white space.
        if (in.Peek() == '#') {
            // A comment runs to the end of its line.
            while (!in.AtEnd() && in.Peek() != '\r' && in.Peek() != '\n')
                in.Get();
            continue;
        }
        // The keyword: up to and including the first white-space character, at most 19.
        char keyword[20] = {};
        int n = 0;
        // The keyword keeps the white-space character that ended it. A word longer than 19
        // characters leaves its rest unread.
        while (n < 19 && !in.AtEnd()) {
            const int c = in.Get();
            keyword[n++] = char(c);
            if (IsWhite(c))
                break;
        }
        in.SkipWhite();
        int kind = -1;
        for (int k = 0; k < 4 && kind < 0; k++)
            if (strncmp(keyword, kKeywords[k][column], 3) == 0)
                kind = k;
        if (kind < 0)
            throw kParseError;

        auto entry = std::make_unique<TMapFileEntry>();
        size_t linkStart = 0, linkLength = 0;
        TImageShape* area = nullptr;
        // The default is replaced and its target cleared on each default line, so the last one
        // read is the one the map keeps.
        if (kind == 3) {
            if (in.AtEnd())
                break;  // "default" with nothing after it: no default, reading stops
            in.Token(linkStart, linkLength);
            const std::string link(text + linkStart, linkLength);
            map->SetDefaultURL(LinkFromText(link));
            map->SetDefaultTarget(nullptr);
            // The writer's own form: the link, then TARGET="name" on the same line.
            size_t p = in.GetPosition();
            while (p < in.GetLength() && IsBlank((unsigned char)text[p]))
                p++;
            if (in.GetLength() - p >= 7 && strncasecmp(text + p, "TARGET=", 7) == 0) {
                in.SetPosition(p + 7);
                std::string target;
                if (in.Peek() == '"') {
                    in.Get();
                    for (;;) {
                        const int c = in.Get();
                        // A quoted target must close before its line ends and stay within the
                        // token limit.
                        if (c < 0 || c == '\r' || c == '\n' || target.size() > kMostMapTokenLength)
                            throw kParseError;
                        if (c == '"')
                            break;
                        target += char(c);
                    }
                    // The closing quote ends what was parsed.
                    in.MarkEnd();
                } else {
                    size_t s, l;
                    in.Token(s, l);
                    if (l == 0)
                        throw kParseError;
                    target.assign(text + s, l);
                }
                auto* attribute = new TAttribute(kAttrTARGET);
                attribute->SetText(target.c_str(), kCopyText);
                map->SetDefaultTarget(attribute);
                entry->target = target;
                entry->hasTarget = 1;
            }
        } else if (form == kCERNMapForm) {
            // CERN rectangle: "(x1,y1) (x2,y2)" followed by the link.
            if (kind == 0) {
                in.Punctuation('(');
                const int32_t x1 = in.Number();
                in.Punctuation(',');
                const int32_t y1 = in.Number();
                in.Punctuation(')');
                in.Punctuation('(');
                const int32_t x2 = in.Number();
                in.Punctuation(',');
                const int32_t y2 = in.Number();
                in.Punctuation(')');
                in.Link(linkStart, linkLength);
                area = new TRectangleShape(TRect(x1, y1, x2, y2), TZoomScale());
            } else if (kind == 1) {
                in.Punctuation('(');
                const int32_t x = in.Number();
                in.Punctuation(',');
                const int32_t y = in.Number();
                in.Punctuation(')');
                const int32_t r = in.Number();
                in.Link(linkStart, linkLength);
                // CERN circle "(10,20) 5" becomes the bounds 5,15,15,25.
                area = new TCircleShape(TRect(x - r, y - r, x + r, y + r), TZoomScale());
            } else {
                TPointList points;
                // Points run until the next thing is not "(". The link comes after the last point.
                while (in.OptionalParen()) {
                    const int32_t x = in.Number();
                    in.Punctuation(',');
                    const int32_t y = in.Number();
                    in.Punctuation(')');
                    if (points.GetCount() >= kMostMapPolygonPoints)
                        throw kParseError;
                    points.AddPoint(TPoint(x, y));
                }
                if (points.GetCount() == 0)
                    throw kParseError;
                in.Link(linkStart, linkLength);
                area = new TPolygonShape(points, TZoomScale(), TPoint(0, 0));
                entry->points = points;
            }
        } else {
            // NCSA puts the link first and the coordinates after it.
            in.Link(linkStart, linkLength);
            if (kind == 0) {
                const int32_t x1 = in.Number();
                in.Punctuation(',');
                const int32_t y1 = in.Number();
                const int32_t x2 = in.Number();
                in.Punctuation(',');
                const int32_t y2 = in.Number();
                area = new TRectangleShape(TRect(x1, y1, x2, y2), TZoomScale());
            } else if (kind == 1) {
                const int32_t cx = in.Number();
                in.Punctuation(',');
                const int32_t cy = in.Number();
                const int32_t ex = in.Number();
                in.Punctuation(',');
                const int32_t ey = in.Number();
                const double dx = double(ex) - cx, dy = double(ey) - cy;
                // NCSA gives the centre and a point on the edge, and the radius is the truncated
                // distance. Centre 10,10 with edge 13,14 gives dx 3, dy 4 and r 5, so the bounds
                // are 5,5,15,15.
                const int32_t r = int32_t(sqrt(dx * dx + dy * dy));
                area = new TCircleShape(TRect(cx - r, cy - r, cx + r, cy + r), TZoomScale());
            } else {
                TPointList points;
                in.SkipWhite();
                // SkipWhite crosses line ends, so the list ends at the first non-digit after a
                // point, normally the next line's keyword.
                while (IsWhite(in.Peek()) || IsDigit(in.Peek())) {
                    const int32_t x = in.Number();
                    in.Punctuation(',');
                    const int32_t y = in.Number();
                    in.SkipWhite();
                    if (points.GetCount() >= kMostMapPolygonPoints)
                        throw kParseError;
                    points.AddPoint(TPoint(x, y));
                }
                if (points.GetCount() == 0)
                    throw kParseError;
                area = new TPolygonShape(points, TZoomScale(), TPoint(0, 0));
                entry->points = points;
            }
        }
        // The area is held here until AddArea takes it, so it is deleted if anything before that
        // throws.
        std::unique_ptr<TImageShape> owned(area);
        if (area) {
            area->SetLinkText(std::string(text + linkStart, linkLength).c_str());
            entry->link = area->GetLink();
            entry->bounds = area->GetBounds();
        } else {
            // A default line records the map's default link so that the writer can tell later
            // whether it changed.
            entry->link = map->GetDefaultURL();
        }

        TFoundEntry where;
        where.start = start;
        where.end = in.GetLastEnd();
        // Its trailing blanks and the first line end.
        size_t after = where.end;
        // "rect a 1,2 3,4  \r\n" ends after "4"; after then takes in the two blanks and the CRLF,
        // which counts as one line end.
        while (after < in.GetLength() && IsBlank((unsigned char)text[after]))
            after++;
        if (after < in.GetLength() && text[after] == '\r')
            after += (after + 1 < in.GetLength() && text[after + 1] == '\n') ? 2 : 1;
        else if (after < in.GetLength() && text[after] == '\n')
            after++;
        where.after = after;
        entry->text.assign(text + where.start, where.end - where.start);
        entry->trailing.assign(text + where.end, where.after - where.end);
        // The link's offset is kept relative to the entry's own text, so EntryText can replace
        // just that span.
        entry->linkStart = linkStart - start;
        entry->linkLength = linkLength;
        where.entry = std::move(entry);
        where.area = area;
        if (area)
            map->AddArea(owned.release());
        found.push_back(std::move(where));
        // Scanning resumes just after the last consumed character, so anything lookahead skipped
        // is scanned again as the start of the next entry.
        in.SetPosition(in.GetLastEnd());
    }
}

// The entry text with its link replaced when the link changed.
std::string EntryText(const TMapFileEntry& entry, const TURLHandle& link, const TURL* relativeTo) {
    // An unchanged link keeps the entry's exact text. Otherwise only the link's span is replaced,
    // and the spacing and coordinates around it stay as read.
    if (link == entry.link)
        return entry.text;
    std::string out = entry.text;
    out.replace(entry.linkStart, entry.linkLength, LinkTextOf(link, relativeTo));
    return out;
}

}  // namespace

const char* LineEndText(int lineEnd) {
    // Any value other than CR or LF gives CRLF.
    return lineEnd == kCRLineEnd ? "\r" : lineEnd == kLFLineEnd ? "\n" : "\r\n";
}

int DetectMapFormat(const char* text, size_t length) {
    size_t pos = 0;
    while (pos < length) {
        // A line, or a piece of at most 1,999 characters of a longer one. Lines end at LF and,
        // so that a file with CR line ends is not one long line, at a CR too.
        size_t end = pos;
        while (end < length && end - pos < 1999) {
            const char c = text[end++];
            if (c == '\n' || c == '\r')
                break;
        }
        // The first non-comment piece that holds a '(' makes the file CERN. A file with none,
        // empty ones included, is NCSA.
        if (text[pos] != '#' && memchr(text + pos, '(', end - pos))
            return kCERNMapForm;
        pos = end;
    }
    return kNCSAMapForm;
}

int DetectLineEnd(const char* text, size_t length) {
    // The first 1,000-character block that holds a CR decides. A CR with an LF next to it inside
    // the block means CRLF, and otherwise CR. A block with LF and no CR means LF, and a file with
    // neither counts as CR.
    for (size_t block = 0; block < length; block += 1000) {
        const size_t end = length - block < 1000 ? length : block + 1000;
        const void* cr = memchr(text + block, '\r', end - block);
        if (!cr) {
            if (memchr(text + block, '\n', end - block))
                return kLFLineEnd;
            continue;
        }
        const size_t i = size_t(static_cast<const char*>(cr) - text);
        if ((i + 1 < end && text[i + 1] == '\n') || (i > block && text[i - 1] == '\n'))
            return kCRLFLineEnd;
        return kCRLineEnd;
    }
    return kCRLineEnd;
}

int DetectMapFormat(TInputStream* stream) {
    std::string text;
    const bool whole = ReadAll(stream, text);
    // The stream is rewound so the caller can read it from the start. Text cut off at the size
    // limit is still used for detection.
    stream->Seek(0, 0);
    (void)whole;
    return DetectMapFormat(text.data(), text.size());
}

int DetectLineEnd(TInputStream* stream) {
    std::string text;
    const bool whole = ReadAll(stream, text);
    stream->Seek(0, 0);
    (void)whole;
    return DetectLineEnd(text.data(), text.size());
}

TImageMap* ReadMapText(const char* text, size_t length) {
    // Files over the limit, like files that fail to parse, give null. Codes other than kParseError
    // propagate.
    if (length > kMostMapFileBytes)
        return nullptr;
    auto map = std::make_unique<TImageMap>();
    auto layout = std::make_unique<TMapFileLayout>();
    layout->form = DetectMapFormat(text, length);
    layout->lineEnd = DetectLineEnd(text, length);
    TMapScanner in(text, length);
    std::vector<TFoundEntry> found;
    try {
        ParseMap(map.get(), in, layout->form, found);
    } catch (long code) {
        if (code == kParseError)
            return nullptr;
        throw;
    }
    // Only the last default line counts; an earlier one stays in the text between entries.
    int lastDefault = -1;
    for (size_t i = 0; i < found.size(); i++)
        if (!found[i].area)
            lastDefault = int(i);
    // gap is where the previous kept entry's line ended. The text from there to this entry's
    // keyword becomes its leading text, including comments and any earlier default lines.
    size_t gap = 0;
    const TImageShape* previousArea = nullptr;
    for (size_t i = 0; i < found.size(); i++) {
        TFoundEntry& f = found[i];
        if (!f.area && int(i) != lastDefault)
            continue;
        f.entry->leading.assign(text + gap, f.start - gap);
        gap = f.after;
        if (f.area) {
            f.area->SetFileEntry(std::move(f.entry));
            previousArea = f.area;
        } else {
            layout->hasDefault = 1;
            layout->defaultEntry = *f.entry;
            // The default is placed after the area read before it, or before all areas when none
            // preceded it.
            layout->defaultAfter = previousArea;
        }
    }
    // Whatever follows the last kept entry is kept as the tail.
    layout->tail.assign(text + gap, length - gap);
    map->SetFileLayout(std::move(layout));
    return map.release();
}

TImageMap* TImageMap::ReadMapFile(TInputStream* stream) {
    // A missing stream or an over-long file gives null, as a parse error does.
    if (!stream)
        return nullptr;
    std::string text;
    if (!ReadAll(stream, text))
        return nullptr;
    return ReadMapText(text.data(), text.size());
}

// ---------------------------------------------------------------------------------------------
// The line layouts.

// A CERN line of a rectangle or circle: the keyword, the coordinates padded to 30 characters,
// the link.
static void PutCERNLine(TOutputStream* stream, const char* keyword, const char* coords,
                        const char* linkText) {
    // The keyword is 10 characters and the coordinates are padded to 30, so the link starts at
    // column 40. "(1,2) (3,4)" is 11 characters and gets 19 spaces.
    Put(stream, keyword);
    Put(stream, coords);
    const size_t n = strlen(coords);
    if (n < 30)
        PutSpaces(stream, 30 - n);
    Put(stream, linkText);
}

void TRectangleShape::WriteNCSALine(TOutputStream* stream, const char*, const char* linkText) {
    // These are the bounds at the default zoom scale, the scale parsed areas are made with.
    const TRect b = GetScaledBounds(TZoomScale());
    Put(stream, "rect      ");
    Put(stream, linkText);
    stream->Printf(" %d,%d %d,%d", b.left, b.top, b.right, b.bottom);
}

void TRectangleShape::WriteCERNLine(TOutputStream* stream, const char*, const char* linkText) {
    const TRect b = GetScaledBounds(TZoomScale());
    char coords[80];
    snprintf(coords, sizeof coords, "(%d,%d) (%d,%d)", b.left, b.top, b.right, b.bottom);
    PutCERNLine(stream, "rectangle ", coords, linkText);
}

void TCircleShape::WriteNCSALine(TOutputStream* stream, const char*, const char* linkText) {
    const TRect b = GetScaledBounds(TZoomScale());
    const TPoint c = b.GetCenter();
    Put(stream, "circle    ");
    Put(stream, linkText);
    // The edge point is written as (right, centre y), so the reader's distance gives back the
    // radius right minus centre x.
    stream->Printf(" %d,%d %d,%d", c.x, c.y, b.right, c.y);
}

void TCircleShape::WriteCERNLine(TOutputStream* stream, const char*, const char* linkText) {
    const TRect b = GetScaledBounds(TZoomScale());
    const TPoint c = b.GetCenter();
    char coords[80];
    snprintf(coords, sizeof coords, "(%d,%d) %d", c.x, c.y, b.right - c.x);
    PutCERNLine(stream, "circle    ", coords, linkText);
}

void TPolygonShape::WriteNCSALine(TOutputStream* stream, const char*, const char* linkText) {
    const TPointList points = GetScaledPoints(TZoomScale());
    // Checked before anything of the line is written.
    if (points.GetCount() > kMostNCSAPolygonPoints)
        throw kThrownUnsupportedOrOutOfRange;
    Put(stream, "poly      ");
    Put(stream, linkText);
    for (unsigned long i = 0; i < points.GetCount(); i++) {
        const TPoint p = points.GetPoint(i);
        stream->Printf(" %d,%d", p.x, p.y);
    }
}

void TPolygonShape::WriteCERNLine(TOutputStream* stream, const char* lineEnd, const char* linkText) {
    const TPointList points = GetScaledPoints(TZoomScale());
    Put(stream, "polygon  ");
    size_t onLine = 0;
    char text[48];
    for (unsigned long i = 0; i < points.GetCount(); i++) {
        // Two points go on each line. Continuation lines are indented 9 spaces to sit under the
        // text after "polygon  ".
        if (i >= 2 && i % 2 == 0) {
            Put(stream, lineEnd);
            PutSpaces(stream, 9);
            onLine = 0;
        }
        const TPoint p = points.GetPoint(i);
        const int n = snprintf(text, sizeof text, " (%d,%d)", p.x, p.y);
        Put(stream, text);
        onLine += size_t(n);
    }
    // onLine counts only the last line. " (1,2) (3,4)" is 12 characters, so 19 spaces come before
    // the link.
    if (onLine < 31)
        PutSpaces(stream, 31 - onLine);
    Put(stream, linkText);
}

// ---------------------------------------------------------------------------------------------
// The writer.

void TImageMap::WriteServerMap(TOutputStream* stream, int lineEnd, int form, const TURL* relativeTo) const {
    if (!stream)
        return;
    // Zero means the preference. An unknown line end becomes CRLF and an unknown form becomes
    // NCSA.
    if (lineEnd == 0)
        lineEnd = TPreferences::GetLineBreak();
    if (form == 0)
        form = TPreferences::GetMapFormat();
    if (lineEnd != kCRLineEnd && lineEnd != kLFLineEnd)
        lineEnd = kCRLFLineEnd;
    form = form == kCERNMapForm ? kCERNMapForm : kNCSAMapForm;
    const char* eol = LineEndText(lineEnd);
    // The file's own text is kept only when it is written back in its own form and line ends.
    const TMapFileLayout* layout = fFileLayout && fFileLayout->form == form && fFileLayout->lineEnd == lineEnd
                                       ? fFileLayout.get()
                                       : nullptr;

    // Recorded text is reused only when a layout matched and the area's geometry is as it was
    // read.
    auto kept = [&](const TImageShape* area) { return layout && KeepsGeometry(area, area->GetFileEntry()); };
    // A new NCSA polygon of more points than the servers read is refused before anything is
    // written.
    if (form == kNCSAMapForm) {
        // This is the same limit WriteNCSALine throws on, checked first so a refused map leaves
        // the stream untouched. Kept polygons are written from their text, whatever their count.
        for (int i = 0; i < GetAreaCount(); i++) {
            const TImageShape* area = GetArea(i);
            if (area->GetShapeKind() == kPolygonShape && !kept(area) &&
                static_cast<const TPolygonShape*>(area)->GetPoints().GetCount() > kMostNCSAPolygonPoints)
                throw kThrownUnsupportedOrOutOfRange;
        }
    }

    // This tracks whether the output so far ends with a line end, so a fresh line is given one
    // before it only when needed.
    int atLineStart = 1;
    auto emit = [&](const std::string& text) {
        if (text.empty())
            return;
        Put(stream, text);
        atLineStart = text.back() == '\n' || text.back() == '\r';
    };
    // freshLine writes no line end itself; the recorded trailing text or the caller supplies one.
    auto freshLine = [&](TImageShape* area) {
        const std::string link = LinkTextOf(area->GetLink(), relativeTo);
        if (form == kCERNMapForm)
            area->WriteCERNLine(stream, eol, link.c_str());
        else
            area->WriteNCSALine(stream, eol, link.c_str());
        atLineStart = 0;
    };
    auto freshDefault = [&]() {
        Put(stream, "default   ");
        if (form == kCERNMapForm)
            PutSpaces(stream, 30);
        Put(stream, LinkTextOf(fDefaultURL, relativeTo));
        if (fDefaultTarget) {
            Put(stream, " TARGET=\"");
            Put(stream, fDefaultTarget->GetText());
            Put(stream, "\"");
        }
        atLineStart = 0;
    };

    int defaultDone = 0;
    auto writeDefault = [&]() {
        defaultDone = 1;
        const TMapFileEntry* entry = layout && layout->hasDefault ? &layout->defaultEntry : nullptr;
        // A cleared default leaves its line out; a line read without a link stays.
        if (!fDefaultURL.GetURL() && !(entry && entry->link == fDefaultURL)) {
            if (entry)
                emit(entry->leading);
            return;
        }
        if (entry) {
            emit(entry->leading);
            const char* target = fDefaultTarget ? fDefaultTarget->GetText() : nullptr;
            // The target counts as the same when both are absent or both have equal text.
            const bool sameTarget = entry->hasTarget ? (target && entry->target == target) : !target;
            if (sameTarget)
                emit(EntryText(*entry, fDefaultURL, relativeTo));
            else
                freshDefault();
            emit(entry->trailing);
            return;
        }
        if (!atLineStart)
            Put(stream, eol);
        freshDefault();
        Put(stream, eol);
        atLineStart = 1;
    };

    // A default read before every area is written before them. One read after an area follows that
    // area, and any other default goes at the end.
    if (layout && layout->hasDefault && layout->defaultAfter == nullptr)
        writeDefault();
    for (int i = 0; i < GetAreaCount(); i++) {
        TImageShape* area = GetArea(i);
        const TMapFileEntry* entry = layout ? area->GetFileEntry() : nullptr;
        if (entry) {
            emit(entry->leading);
            if (kept(area))
                emit(EntryText(*entry, area->GetLink(), relativeTo));
            else
                freshLine(area);
            emit(entry->trailing);
        } else {
            if (!atLineStart)
                Put(stream, eol);
            freshLine(area);
            Put(stream, eol);
            atLineStart = 1;
        }
        if (layout && layout->hasDefault && !defaultDone && layout->defaultAfter == area)
            writeDefault();
    }
    // This covers a map with no recorded default, and a default whose preceding area is no longer
    // in the map.
    if (!defaultDone)
        writeDefault();
    if (layout)
        emit(layout->tail);
}

int WriteMapFile(const TImageMap& map, const char* path, int lineEnd, int form, const TURL* relativeTo) {
    // The settings pass straight to WriteServerMap, and SaveThroughTempFile's result is returned
    // as is.
    return SaveThroughTempFile(
        path, [&](TOutputStream& out) { map.WriteServerMap(&out, lineEnd, form, relativeTo); });
}
