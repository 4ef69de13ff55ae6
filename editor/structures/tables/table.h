#pragma once
// TTable: the grid of one HTML table. Its slots, row-major, hold the index of the cell covering
// them (a cell spanning r x c slots holds all of them) or an empty code; the cells are the
// container's children in the order they were added. The table sizes its columns and rows from
// the cells and its size attributes, places the cells, reads and writes TABLE, TR, TD, TH and
// CAPTION with the markup it keeps between them, copies, cuts, pastes, joins and splits ranges
// of cells, and maps points to cells, slots and dividers.
//
// Cell offsets pack a row in the high 16 bits and a column in the low 16 bits; a cell range
// runs from its top-left offset to an end offset exclusive in both directions.

#include <cstdint>
#include <memory>
#include <vector>

#include "editor/model/elements/container_element.h"
#include "editor/model/elements/table.h"
#include "editor/structures/tables/table_descriptor.h"
#include "editor/structures/tables/table_extra_html.h"

class TTableCaption;
class TTableCell;
class TTableCellText;
class TTable;
class TTableElement;

// Slot codes above this are empty; a cut marks with bit 0 a slot in the left column of a cell
// that stayed behind, with bit 1 one in its top row.
constexpr uint32_t kLastCellIndex = 0x7FFFFFEF;
constexpr uint32_t kEmptySlot = 0x7FFFFFF0;
// Thrown for a grid access outside the grid or a cell of another table.
constexpr long kThrownTableIndex = 2;
// Thrown when a replacement does not have the range's shape.
constexpr long kThrownWrongShape = 20006;
// Span values a page gives are kept within these.
constexpr int32_t kLargestSpan = 200;

inline int32_t CellOffset(int32_t row, int32_t column) { return int32_t(uint32_t(row) << 16 | uint32_t(column)); }
inline int32_t OffsetRow(int32_t offset) { return int32_t(uint32_t(offset) >> 16); }
inline int32_t OffsetColumn(int32_t offset) { return offset & 0xFFFF; }

// Directions and modes of MoveToNeighbourCell.
enum : int32_t { kPreviousCell = 1, kNextCell = 2, kCellAbove = 3, kCellBelow = 4 };
enum : int32_t { kCaretInCell = 1, kCellSelection = 2 };

// A cell the parser read, at the row and column of its tag, until it is placed.
class TPrivateCell {
public:
    // Takes the text.
    TPrivateCell(int32_t inRow, int32_t inColumn, TTableCellText* text);
    virtual ~TPrivateCell();
    TPrivateCell(const TPrivateCell&) = delete;
    TPrivateCell& operator=(const TPrivateCell&) = delete;
    bool operator==(const TPrivateCell& other) const { return row == other.row && column == other.column; }

    // Puts the cell into every slot of its span rectangle; the table takes it.
    void PlaceInto(TTable* table);

    int32_t row;
    int32_t column;
    TTableCell* cell;
};

// The slots a parsed cell of more than one slot takes, bottom and right inclusive.
struct TPrivateSpan {
    int32_t top, left, bottom, right;
    bool operator==(const TPrivateSpan& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
    }
};

// Moves the parsed cells to the slots a browser gives them: past the slots taken by spans above,
// and ROWSPAN=0 or COLSPAN=0 to the end of the table. lastRow and lastColumn grow to hold them.
void LayOutParsedCells(std::vector<TPrivateCell*>& cells, int32_t& lastRow, int32_t& lastColumn);

class TTable : public THTMLContainerElement, public MTableGrid {
public:
    // No grid yet: InitFromDescriptor or a range operation gives it one.
    TTable();
    TTable(const TTable& source);
    ~TTable() override;

    // The grid.
    // withCells 0 leaves every slot empty, for a parse to place its cells and then fill the holes.
    void InitFromDescriptor(const TTableDescriptor& descriptor, int withCells = 1);
    // A new 1x1 cell of the table's padding in each empty slot.
    void FillEmptySlots();
    int32_t GetRowCount() override { return fRows; }
    int32_t GetColumnCount() override { return fColumns; }
    int32_t Rows() const { return fRows; }
    int32_t Columns() const { return fColumns; }
    THTMLElement* GetCellText(int32_t row, int32_t column) override;
    THTMLElement* GetCaptionText() override;
    TTableCell* GetCell(int32_t row, int32_t column) const;
    // The cell it displaces, out of the table, for the caller to delete.
    TTableCell* SetCell(int32_t row, int32_t column, TTableCell* cell);
    uint32_t GetSlot(int32_t row, int32_t column) const;
    void SetSlot(int32_t row, int32_t column, uint32_t code) { fGrid[Slot(row, column)] = code; }
    bool IsTopOfCell(int32_t row, int32_t column) const;
    bool IsLeftOfCell(int32_t row, int32_t column) const;
    bool IsCellOrigin(int32_t row, int32_t column) const { return IsTopOfCell(row, column) && IsLeftOfCell(row, column); }
    bool IsBottomOfCell(int32_t row, int32_t column) const;
    bool IsRightOfCell(int32_t row, int32_t column) const;
    bool FindCell(const TTableCell* cell, int32_t& row, int32_t& column) const;
    void GetCellRange(const TTableCell* cell, TRangeSpecifier& range) const;
    bool IsCellInRange(const TRangeSpecifier& range, const TTableCell* cell) const;
    int32_t GetCellOffset(const TTableCell* cell) const;
    int32_t ClampColumn(int32_t offset) const { return std::min(OffsetColumn(offset), fColumns); }
    int32_t ClampRow(int32_t offset) const { return std::min(OffsetRow(offset), fRows); }
    void ShiftRowSpans(int32_t row, int32_t newRow);
    void ShiftColumnSpans(int32_t column, int32_t newColumn);
    void ExtendCellTo(int32_t row, int32_t column, int32_t fromRow, int32_t fromColumn);
    // Empty slots; the row attributes follow.
    void InsertGridRow(int32_t row);
    void InsertGridColumn(int32_t column);
    void RemoveGridRow(int32_t row);
    void RemoveGridColumn(int32_t column);
    void SetGridSize(int32_t rows, int32_t columns);
    TAttributeBundle* GetRowAttributes(int32_t row) const { return fRowAttributes[size_t(row)]; }
    // Takes the bundle.
    void AppendRowAttributes(TAttributeBundle* bundle) { fRowAttributes.push_back(bundle); }
    void SetRowAttributes(int32_t row, TAttributeBundle* bundle);
    TAttributeBundle* TakeRowAttributes(int32_t row);
    void InsertRowAttributes(int32_t row, TAttributeBundle* bundle);
    int32_t GetCellIndex(const TTableCell* cell) const;
    TTableCell* CellAtIndex(int32_t index) const;

    // The caption.
    void SetCaption(TTableCaption* caption);
    TTableCaption* RemoveCaption();
    TTableCaption* GetCaption() const { return fCaption; }

    // Sizes and placement.
    void CalcSize(TPoint& size) override;
    void LayoutChildren() override { PlaceCells(); }
    void ComputeColumnWidths(const TPoint& available);
    void ComputeRowHeights(const TPoint& available);
    void PlaceCells();
    void DistributeHeight(const TPoint& size);
    int32_t GetRowBaselineFor(TTableCell* cell);
    int32_t GetMinimumWidth() const { return fMinimumWidth; }
    int32_t GetMinimumHeight() const { return fMinimumHeight; }
    uint32_t GetFlags() const { return fFlags; }
    bool HasBorder() const { return fBorder != 0; }
    void GetGridRect(TRect& rect) const { rect = fGridRect; }
    int32_t GetColumnWidth(int32_t column) const { return fColumnWidths.empty() ? 0 : fColumnWidths[size_t(column)]; }
    int32_t GetColumnMinimum(int32_t column) const {
        return fColumnMinimums.empty() ? 0 : fColumnMinimums[size_t(column)];
    }
    int32_t GetRowHeight(int32_t row) const { return fRowHeights.empty() ? 0 : fRowHeights[size_t(row)]; }
    int32_t GetRowMinimum(int32_t row) const { return fRowMinimums.empty() ? 0 : fRowMinimums[size_t(row)]; }
    int32_t GetRowBaseline(int32_t row) const { return fRowBaselines.empty() ? 0 : fRowBaselines[size_t(row)]; }
    void GetCaptionSize(TPoint& size) const { size = fCaptionSize; }
    int32_t GetBorder() const { return fBorder; }
    int32_t GetCellSpacing() const { return fCellSpacing; }
    int32_t GetCellPadding() const { return fCellPadding; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    int32_t IsWidthPercent() const { return fWidthIsPercent; }
    void SetUpdating(int on) { fUpdating = on; }
    int IsUpdating() const { return fUpdating; }

    // Size attributes.
    int32_t GetColumnWidthHolder(int32_t column, int32_t& row, int32_t& value);
    int32_t GetRowHeightHolder(int32_t row, int32_t& column, int32_t& value);
    int32_t FindSizeCells(int inColumn, int32_t index, int32_t& pixels, int32_t& percent);
    int32_t FixSizeCell(int inColumn, int32_t index, int32_t& pixels, int32_t& percent);
    int32_t MatchColumnPercent(TTableCell* cell, int32_t column, int32_t percent, int32_t wanted);
    void FreezeColumnWidths(int32_t available);
    void FreezeRowHeights();
    void ResizeRow(int32_t rowBelow, int32_t delta);
    void MoveColumnDivider(int32_t column, int32_t delta);
    void CopyColumnSizes(TTable* inserted, int32_t height);
    void CopyRowSizes(TTable* inserted, int32_t rowBase);
    void SplitColumnSize(TTable* inserted, int32_t column, int32_t delta);
    void HalveColumnSizes(TTable* inserted, int32_t columnAfter);

    // Grid editing.
    THTMLElement* CopyRange(const TRangeSpecifier& range) override;
    // Answers the fragment through DeleteRangeElement; the base form answers its length.
    int32_t DeleteRange(TRangeSpecifier& range) override;
    TTableElement* DeleteRangeElement(const TRangeSpecifier& range);
    int32_t InsertElement(THTMLElement* element, const TRangeSpecifier& range) override;
    int32_t ReplaceRange(THTMLElement* element, TRangeSpecifier& range) override;
    // Answers what the cut of the range answered (the caller's).
    TTableElement* ReplaceRangeElement(THTMLElement* element, TRangeSpecifier& range);
    TTableCell* JoinCells(const TRangeSpecifier& range);
    TTableElement* SplitCell(TTableCell* cell, int32_t position, int intoColumns);
    void DeleteRow(int32_t row);
    void DeleteColumn(int32_t column);
    void GetColumnSelection(TRangeSpecifier& range);
    void GetRowSelection(TRangeSpecifier& range);
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;

    // HTML.
    void ReadAttributes(TAttributeBundle* bundle) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    void WriteTagStart(THTMLWriter& writer) override;
    int WriteAttributes(THTMLWriter& writer) override;
    void WriteTagEnd(THTMLWriter& writer) override;
    int WriteSelection(THTMLWriter& writer, int whole) override { return whole ? WriteElement(writer) : 0; }
    TTableExtraHTML& GetExtraHTML() { return *fExtraHTML; }

    // Drawing and hit testing.
    void Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) override;
    void DrawSelection(TDrawingPort* port, const TSelectionSpecifier& selection) override;
    void RangeToRect(const TRangeSpecifier& range, TRect& rect) override;
    TRegion* RangeToRegion(const TRangeSpecifier& range) override;
    void PointToRange(const TPoint& point, TRangeSpecifier& range) override;
    void PointToSlot(const TPoint& point, int32_t& column, int32_t& row) const;
    TTableCell* FindCellAt(const TPoint& point, int grown) const;
    // The neighbour's origin, or false (after a beep) at the table's edge.
    bool FindNeighbourCell(TTableCell* cell, int32_t direction, int32_t& row, int32_t& column) const;
    void MoveToNeighbourCell(TTableCell* cell, int32_t direction, int32_t mode);
    int Matches(THTMLElement* other, int32_t options) override;
    unsigned short* GetPlainText(int32_t, int32_t);
    int32_t ReplaceURL(const TURLHandle& url, int32_t mode, TCommandProcessor* processor, int32_t flags) override;
    // Which divider a press at the point lies on: 1 a column divider, 0 a row divider, -1 none.
    int32_t DividerAt(const TPoint& point, int control) const;

    // The rest of the element.
    THTMLElement* Clone() const override { return new TTable(*this); }
    TElementKind GetKind() const override { return ElementKind("tabl"); }
    int IsKind(TElementKind kind) const override { return kind == ElementKind("tabl"); }
    int CanAccept(TElementKind) override { return 0; }
    TTextElement* GetTextElement(const TInsertionSpecifier&) override { return nullptr; }
    int32_t GetLength() const override { return fRows * fColumns; }
    void MoveBy(const TPoint& offset) override;
    void GetAvailableSize(TPoint& size) override {
        if (GetContainer())
            GetMaxSize(size);
        else
            GetBoundsSize(size);
    }
    void Reformat(int showInvisible) override;
    void Attach() override;
    void Detach() override;
    // The table element over the table, or null.
    TTableElement* GetTableElement() const;

private:
    size_t Slot(int32_t row, int32_t column) const;
    void RemoveCellIndex(uint32_t index);
    // The width a fragment of the range takes.
    int32_t FragmentWidth(const TRangeSpecifier& range) const;
    // The fragment takes border, spacing, padding, flags and width; its bounds follow.
    void FinishFragment(TTable* fragment, const TRangeSpecifier& range);
    int32_t InsertRows(TTable* source, int32_t row0);
    int32_t InsertColumns(TTable* source, int32_t column0);
    // The widths the join takes out of the range move to cells of the same columns outside it.
    void MoveWidthsOutOfRange(int32_t r0, int32_t r1, int32_t c0, int32_t c1);
    int32_t SpanWidth(int32_t column, int32_t span) const;
    int32_t SpanHeight(int32_t row, int32_t span) const;
    // The single-span cells of a column (inColumn) or row, in order.
    std::vector<TTableCell*> SingleSpanCells(int inColumn, int32_t index, std::vector<int32_t>* at = nullptr) const;
    void SetWidth(TTableCell* cell, int32_t value, int percent);
    void ClearOtherWidths(int inColumn, int32_t index, int32_t keepAt);

    TTableCaption* fCaption = nullptr;
    TPoint fCaptionSize{0, 0};
    std::vector<uint32_t> fGrid;
    int32_t fRows = 0;
    int32_t fColumns = 0;
    std::vector<int32_t> fColumnMinimums;
    std::vector<int32_t> fColumnWidths;
    std::vector<int32_t> fRowMinimums;
    std::vector<int32_t> fRowHeights;
    std::vector<int32_t> fRowBaselines;
    std::vector<TAttributeBundle*> fRowAttributes;
    int32_t fHeight = -1;
    int32_t fWidth = -1;
    int32_t fWidthIsPercent = 1;
    int32_t fHeightIsPercent = 0;
    int32_t fBorder = 1;
    int32_t fCellSpacing = 2;
    int32_t fCellPadding = 0;
    TRect fGridRect;
    int32_t fMinimumWidth = 0;
    int32_t fMinimumHeight = 0;
    uint32_t fFlags = 0x43;
    int fUpdating = 0;
    std::unique_ptr<TTableExtraHTML> fExtraHTML;
    // The last cell looked up by SetCell and its index, so placing a spanning cell stays linear.
    mutable const TTableCell* fLastCell = nullptr;
    mutable int32_t fLastIndex = -1;
};
