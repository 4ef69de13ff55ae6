#pragma once
// THTMLWriter: turns the page model back into HTML text over an output stream, with the
// configured line end, wrapping after column 60, indentation in steps of two spaces, escaping
// of markup and Latin-1 characters, and attributes written in the program's one form.

#include <cstdint>

#include "editor/foundation/objects/list.h"
#include "editor/foundation/objects/object.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/selection_specifiers.h"

class TAttribute;
class TAttributeBundle;
class TBlockContext;
class TCharStyleValues;
class TColorEntry;
class TIterator;
class TListMark;
class TMarkList;
class TOutputStream;
class TParaStyle;
class TStyledText;
class TStyleRefPair;
class TTextElement;
class TURL;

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

// Kinds of open character markup: the phrase tags in their opening order, then the link, FONT,
// and one BIG or SMALL step each.
enum : int32_t { kLinkMarkup = 12, kFontMarkup = 13, kBigMarkup = 14, kSmallMarkup = 15 };

// One open character tag.
class TStyleChange : public TObject {
public:
    TStyleChange(int32_t inKind, int32_t inValue, TColorEntry* inColour = nullptr, int inFace = 0)
        : kind(inKind), value(inValue), colour(inColour), face(inFace) {}
    ~TStyleChange() override = default;

    int32_t kind;
    // 1 for a plain tag; the relative size of a FONT (0 without one); the size a BIG or
    // SMALL step reaches.
    int32_t value;
    TColorEntry* colour;  // a FONT's COLOR
    int face;             // the FONT carries FACE
};

// Takes note of the files that written markup refers to, as elements report them.
class TWrittenURLCollector {
public:
    virtual ~TWrittenURLCollector() = default;
    // Answers whether the URL was taken.
    virtual int AddURL(TURL* url) = 0;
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
    // Writes nothing: open markup is closed by CloseStyles only.
    ~THTMLWriter();

    void SetLineEnd(int mode);
    TURLHandle GetBaseURL() const { return baseURL; }
    // Null for a plain write, which takes no note of referenced files.
    TWrittenURLCollector* GetURLCollector() const { return urlCollector; }
    void SetURLCollector(TWrittenURLCollector* collector) { urlCollector = collector; }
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
    // urlText: the text a URL attribute is written as, in place of its URL's (may be null).
    void WriteAttribute(const TAttribute* attribute, const TURLHandle* base, const char* urlText = nullptr);

    // Moves the open character markup from the current style to the run's; textFlags gets the
    // flags its characters are written with. breaksOnly: the run holds only line breaks.
    void WriteStyleChange(const TStyleRefPair& run, int breaksOnly, int& textFlags);
    // Closes every open character tag, innermost first.
    void CloseStyles();
    // A run without a link bundle has no address to link to: it writes no tag.
    void OpenLink(const TStyleRefPair& run);
    void OpenStyleTags(int32_t bits);
    // Sizes are HTML font sizes 1 to 7.
    void WriteFontChange(int32_t current, int32_t size, TColorEntry* colour,
                         const TAttributeBundle* faceBundle);
    // The style markup is written against: a heading's or PRE's font, else the body font.
    void SetBaseStyle(const TCharStyleValues& style);
    void GetBaseStyle(TCharStyleValues& out) const;
    int32_t GetOpenCount() const { return openCount; }

    // Writes a styled text: its blocks through the block contexts, which write their own tags,
    // the markup of its character runs and its embedded elements; the final paragraph separator
    // is not written. element: the text element whose selection may be marked, or null.
    void WriteStyledText(TStyledText* text, TTextElement* element);
    // The element whose selection the markers show, and the range.
    void SetSelection(TTextElement* element, const TRangeSpecifier& range);
    void BeginText(TStyledText* text);
    // Where each list of the text opens, with its type and level.
    void BuildListMarks();
    // The text holds form fields, which must stand inside a FORM.
    static int TextNeedsForm(const TStyledText* text);
    // The page's implicit form, with its attributes as they were read.
    void WriteFormStart(TAttributeBundle** slot);
    // Closes the blocks the new paragraph does not continue and opens its own.
    void WriteParagraphChange(const TStyleRefPair& pair, int& textFlags);
    // The context becomes innermost and writes its start tag.
    void PushContext(TBlockContext* context, const TStyleRefPair& pair);
    // A new item, or a further paragraph of the current one. newItem: a list was just opened.
    void WriteListParagraph(const TStyleRefPair& pair, int newItem);
    void WriteSelectionStart(TTextElement* element);
    void WriteSelectionEnd(TTextElement* element);
    TBlockContext* GetInnermostContext() const { return contextStack; }

    TOutputStream* GetStream() const { return stream; }
    int32_t GetColumn() const { return column; }
    const char* GetLineEnd() const { return lineEnd; }
    static bool IsAtLineStart();

    int32_t preformattedDepth = 0;
    int32_t inheritedDepth = 0;
    int32_t defaultAlignment = 1;
    int32_t baseFontSize = 3;

    // What the styled-text walk keeps while it writes one text; none of it is owned unless said.
    TStyledText* text = nullptr;
    TAttributeBundle** formSlot = nullptr;
    TMarkList* listMarks = nullptr;     // owned
    TListMark* markArray[20] = {};      // the open list mark of each nesting level
    TIterator* markIterator = nullptr;  // owned
    TListMark* currentMark = nullptr;
    int formWrapper = 0;
    int32_t offset = 0;
    int32_t nextRunBoundary = -1;
    TParaStyle* lastParaStyle = nullptr;
    unsigned short embeddingChar = 0;
    TTextElement* selectionElement = nullptr;
    TRangeSpecifier selectionRange;

private:
    void LineEnd();
    bool PastWrapColumn() const { return column > 60; }
    void Put(unsigned short c);
    // The length of the reader's mark of a character at text (see UnheldCharacterMark), once
    // written as that character on a UTF-8 page or as its reference on another; else 0.
    template <class Char>
    int32_t PutWideReference(const Char* text, int32_t length);
    // Each character by the first rule of escaping, wrapping and breaks that applies.
    template <class Char>
    void WriteEach(const Char* text, int32_t length, int flags);
    // The wrapping, indent and quotes around a value's characters, which writeCharacters writes.
    template <class Body>
    void WriteFramed(int flags, Body writeCharacters);
    void WriteEntity(const char* name);
    void WriteURLValue(const char* text);
    const char* LinkTextAsRead(const TAttributeBundle* bundle, const TAttribute* href) const;
    void OpenTag(int32_t kind);
    void CloseTag(int32_t kind);
    void PushChange(TStyleChange* change);
    TStyleChange* ChangeAt(int32_t i) const { return static_cast<TStyleChange*>(openChanges.GetAt(i)); }
    // The current style becomes the base style (or none).
    void ResetCurrentStyle();
    int32_t HTMLSizeOf(const TCharStyleValues* style) const;
    // Closes the innermost block context and deletes it.
    void PopContext();
    void DeleteContexts();

    TOutputStream* stream;
    TURLHandle baseURL;
    TWrittenURLCollector* urlCollector = nullptr;
    char lineEnd[4] = {};
    int32_t column = 0;
    int32_t indentLevel = 0;
    int selectionMarkers = 0;
    int sizeForm = 0;
    TCharStyleValues* currentStyle = nullptr;  // owned unless it is the base style
    TAttributeBundle* runBundle = nullptr;
    int rawFlag = 0;
    TCharStyleValues* baseStyle = nullptr;  // owned
    TList openChanges{3};                   // outermost first; owned
    int32_t openCount = 0;
    TBlockContext* contextStack = nullptr;  // innermost; owned
};
