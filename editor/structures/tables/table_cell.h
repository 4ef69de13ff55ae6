#pragma once
// The cells and the caption of a table: TTableCellText, the editable flow of one TD or TH with
// its cell attributes (spans, type, sizes, alignment, colour), and TTableCell, the manager that
// gives it its own selection and caret inside the table; TTableCaptionText and TTableCaption
// the same for CAPTION. A cell caches the narrowest and widest widths its text can take.

#include <cstdint>
#include <memory>

#include "editor/foundation/drawing/rgb_color.h"
#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/managers/manager_element.h"

class TStructureText;
class TTable;

// Cell types.
enum : int32_t { kDataCell = 0, kHeaderCell = 1 };
// Which size SetSizeValue and SetSizeIsPercent change.
enum : int32_t { kCellHeight = 0, kCellWidth = 1 };
// The narrowest a cell or row is laid out.
constexpr int32_t kSmallestCellSize = 5;

class TTableCellText : public TEmbeddedTextElement {
public:
    // Takes the text; null makes an empty one.
    TTableCellText(TStructureText* text, int32_t rowSpan, int32_t columnSpan);
    // The caches start stale and the layout width at 0.
    TTableCellText(const TTableCellText& source);

    THTMLElement* Clone() const override;
    TElementKind GetKind() const override { return ElementKind("cell"); }
    int IsKind(TElementKind kind) const override {
        return kind == ElementKind("cell") || TEmbeddedTextElement::IsKind(kind);
    }
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void CalcSize(TPoint& size) override;
    void MoveBy(const TPoint& offset) override;
    int32_t DeleteRange(TRangeSpecifier& range) override;
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override;
    int32_t ReplaceRange(THTMLElement* element, TRangeSpecifier& range) override;
    void ChildSizeChanged(THTMLElement* child, const TPoint& size) override;
    void StylesChanged() override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void ReadAttributes(TAttributeBundle* bundle) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    void WriteTagStart(THTMLWriter& writer) override;
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;

    // The widest piece (a word, an embedded element; a whole line where it does not wrap) or
    // the widest unwrapped line, in pixels.
    int32_t MeasureWidest(int noWrap);
    // The text changed: both width caches go stale and the table sizes itself again.
    void TextChanged();
    // The table under the cell, or null.
    TTable* GetTable() const;
    void UpdateTable();

    int32_t rowSpan;
    int32_t columnSpan;
    int32_t cellType = kDataCell;
    int32_t width = -1;
    int32_t widthIsPercent = 1;
    int32_t height = -1;
    int32_t heightIsPercent = 0;
    int32_t noWrap = 0;
    int32_t verticalAlignment;    // an ALIGN keyword: BASELINE, TOP, MIDDLE or BOTTOM
    int32_t horizontalAlignment;  // LEFT, CENTER or RIGHT
    std::unique_ptr<TRGBColor> background;
    int32_t minWidthCache = 0;
    int32_t maxWidthCache = 0;
    int32_t minWidthStale = 1;
    int32_t maxWidthStale = 1;
    int32_t layoutWidth = 0;
    int32_t padding = 0;
};

class TTableCell : public TManagerElement {
public:
    // A cell over a new text of the narrow characters (null: empty).
    TTableCell(const char* text, int32_t rowSpan, int32_t columnSpan);
    // Takes the text.
    explicit TTableCell(TTableCellText* text);
    TTableCell(const TTableCell& source) = default;

    THTMLElement* Clone() const override { return new TTableCell(*this); }
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void SetBounds(const TRect& rect) override;
    void CalcSize(TPoint& size) override;
    void GetAvailableSize(TPoint& size) override;
    void Attach() override;
    int KeyPress(int32_t key, int32_t modifiers) override;

    TTableCellText* GetText() const { return static_cast<TTableCellText*>(GetSubTree()); }
    TTable* GetTable() const;
    void SetPadding(int32_t padding);
    int32_t GetCellType() const { return GetText()->cellType; }
    void SetCellType(int32_t type);
    int32_t GetRowSpan() const { return GetText()->rowSpan; }
    int32_t GetColumnSpan() const { return GetText()->columnSpan; }
    void SetRowSpan(int32_t n) { GetText()->rowSpan = n; }
    void SetColumnSpan(int32_t n) { GetText()->columnSpan = n; }
    void SetSizeValue(int32_t which, int32_t value, int remove);
    void SetSizeIsPercent(int32_t which, int32_t flag);
    int32_t GetPercentWidth() const;
    int32_t GetPixelWidth() const;
    int32_t GetPercentHeight() const;
    int32_t GetPixelHeight() const;
    // The first line's baseline; with onlyBaseline, 0 unless the cell aligns on baselines.
    int32_t GetBaseline(int onlyBaseline);
    // Without the closing character.
    int32_t GetTextLength() const;
    int32_t GetMinWidth();
    int32_t GetMaxWidth();
    void SetLayoutWidth(int32_t width) { GetText()->layoutWidth = width; }
    // The height of the text laid out at the cell's layout width, padding included.
    int32_t GetContentHeight();
    // Lays the text out in the rectangle, at its vertical alignment.
    void PlaceText(const TRect& rect);
};

class TTableCaptionText : public TEmbeddedTextElement {
public:
    // Takes the text; null makes an empty one.
    TTableCaptionText(TStructureText* text, int32_t alignment);
    TTableCaptionText(const TTableCaptionText& source) = default;

    THTMLElement* Clone() const override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    void WriteTagStart(THTMLWriter& writer) override;
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;

    int32_t alignment;  // 0 top, 1 bottom
};

class TTableCaption : public TManagerElement {
public:
    // The default caption text, centred.
    explicit TTableCaption(int32_t alignment);
    TTableCaption(const char* text, int32_t alignment);
    // Takes the text.
    explicit TTableCaption(TTableCaptionText* text);
    TTableCaption(const TTableCaption& source) = default;

    THTMLElement* Clone() const override { return new TTableCaption(*this); }
    void GetAvailableSize(TPoint& size) override { GetMaxSize(size); }

    TTableCaptionText* GetText() const { return static_cast<TTableCaptionText*>(GetSubTree()); }
    int32_t GetAlignment() const { return GetText()->alignment; }
    void SetAlignment(int32_t a) { GetText()->alignment = a; }
    // The widest laid-out line at the width the caption was last laid out in.
    int32_t GetWidestLine();
};

// A structure text of the narrow characters in one paragraph of the alignment (0: as made).
TStructureText* NewCellText(const char* text, int32_t paragraphAlignment);
// The paragraph alignment of a cell's ALIGN keyword, and back.
int32_t ParagraphAlignmentOf(int32_t keyword);
