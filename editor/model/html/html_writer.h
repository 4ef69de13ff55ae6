#pragma once
// THTMLWriter: turns the page model back into HTML text over an output stream, with the
// configured line end, wrapping after column 60, indentation in steps of two spaces, escaping
// of markup and Latin-1 characters, and attributes written in the program's one form.

#include <cstdint>

#include "editor/foundation/urls/url_handle.h"

class TAttribute;
class TAttributeBundle;
class TOutputStream;

// Line-end modes.
enum : int { kLineEndCR = 1, kLineEndLF = 2, kLineEndCRLF = 3 };

// Flags of Write, WriteWide and WriteChar.
enum : int {
    kWrapBefore = 0x1,   // a line end first when past column 60
    kWrapAtSpace = 0x2,  // past column 60, a space or control 8 to 13 becomes a line end
    kWrapAfter = 0x4,    // a line end after when past column 60
    kQuoted = 0x8,       // enclosed in double quotes
    kEscaped = 0x10,     // markup and Latin-1 characters as entity references
    kBreaksAsBR = 0x20   // a line break as "<BR>" and a line end
};

// The writer checks nothing: failures set the stream's state word, which its owner reads.
// One line-start flag serves every writer, so a nested writer that ends a line makes the
// outer one indent its next output.
class THTMLWriter {
public:
    // Settings from the preferences: line end, selection markers, the form of size changes.
    explicit THTMLWriter(TOutputStream* stream);
    // The writer of a table cell: the outer one's stream, base URL, line end, column, indent,
    // alignment, markers, base font size and size form; its preformatted depth starts at the
    // outer inherited depth.
    THTMLWriter(const THTMLWriter& outer);
    THTMLWriter& operator=(const THTMLWriter&) = delete;

    void SetLineEnd(int mode);
    TURLHandle GetBaseURL() const { return baseURL; }
    void SetBaseURL(const TURLHandle& url) { baseURL = url; }

    // length -1: up to the terminating zero.
    void Write(const char* text, int32_t length, int flags);
    void WriteWide(const unsigned short* text, int32_t length, int flags);
    void WriteChar(unsigned short c, int flags);
    void WriteNumber(int32_t number);
    void NewLine();
    // A line end unless the column is 0 or the text is preformatted.
    void EndLine();
    void AddIndent(int32_t delta);
    void WriteIndent();

    // Every attribute in list order except the base-font ones; a nested bundle in its place.
    int WriteAttributes(const TAttributeBundle* bundle, const TURLHandle* base);
    void WriteAttribute(const TAttribute* attribute, const TURLHandle* base);

    TOutputStream* GetStream() const { return stream; }
    int32_t GetColumn() const { return column; }
    const char* GetLineEnd() const { return lineEnd; }
    static bool IsAtLineStart();

    int32_t preformattedDepth = 0;
    int32_t inheritedDepth = 0;
    int32_t defaultAlignment = 1;
    int32_t baseFontSize = 3;

private:
    void LineEnd();
    bool PastWrapColumn() const { return column > 60; }
    void Put(unsigned short c);
    // Each character by the first rule of escaping, wrapping and breaks that applies.
    template <class Char>
    void WriteEach(const Char* text, int32_t length, int flags);
    void WriteEntity(const char* name);
    void WriteURLValue(const char* text);

    TOutputStream* stream;
    TURLHandle baseURL;
    char lineEnd[4] = {};
    int32_t column = 0;
    int32_t indentLevel = 0;
    int selectionMarkers = 0;
    int sizeForm = 0;
};
