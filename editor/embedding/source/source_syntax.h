#pragma once
// The colouring of HTML source text while it is edited: every tag from its "<" to its ">" in the
// tag colour, every comment in the comment colour, the text between in the text colour. After a
// change only the changed stretch and what it disturbs are coloured again.

#include <cstdint>
#include <string>
#include <vector>

// Colour slots of the colour table the source text uses.
enum : uint8_t { kSourceTextSlot = 0, kSourceTagSlot = 5, kSourceCommentSlot = 6 };

struct TSourceColourRun {
    size_t start;
    size_t length;
    uint8_t slot;
    bool operator==(const TSourceColourRun&) const = default;
};

class TSourceSyntax {
public:
    // Replaces the whole text and colours all of it.
    void SetText(const std::string& text);
    // Inserted characters first take the colour before them, then the change is coloured.
    void Insert(size_t position, const std::string& text);
    void Delete(size_t start, size_t end);
    // Colours the changed range [start, end] and what follows it until the colours agree again;
    // answers the end of what was coloured again.
    size_t ColourSyntax(size_t start, size_t end);

    const std::string& GetText() const { return fText; }
    uint8_t GetSlot(size_t position) const { return fSlots[position]; }
    std::vector<TSourceColourRun> GetRuns() const;

private:
    enum class EState { kText, kTag, kComment };
    EState StateAt(size_t& start) const;
    // Whether the "<" at position opens a comment: "!", blanks, tabs or line feeds, two hyphens.
    bool OpensComment(size_t position) const;
    // The slot the character at position takes when a stretch of the state ends just before it.
    uint8_t SlotAfter(size_t position) const;
    // Gives the stretch its slot; answers whether any character changed.
    bool Paint(size_t start, size_t end, uint8_t slot);

    std::string fText;
    std::vector<uint8_t> fSlots;
};

// The selection the HTML writer marked in a saved page's source: from after "<!--SELECTION-->"
// to the "<" of "<!--/SELECTION-->"; a caret after the start marker when there is no end; an
// empty range at 0 with neither.
struct TSourceRange {
    size_t start;
    size_t end;
    bool operator==(const TSourceRange&) const = default;
};
TSourceRange FindSelectionMarkers(const std::string& text);
