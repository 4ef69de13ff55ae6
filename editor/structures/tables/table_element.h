#pragma once
// TTableElement: a TABLE standing in a page's text flow, a manager over one table grid. Its
// selection is a rectangle of cells; it turns a resize into WIDTH and HEIGHT, answers the table
// commands and keys, and, as a fragment cut or copied out of a table, says whether it holds
// whole rows or whole columns.

#include <cstdint>

#include "editor/model/elements/command_action.h"
#include "editor/model/managers/manager_element.h"
#include "editor/structures/tables/table.h"

class TTableDescriptor;

// Thrown by the descriptor constructor when the table would not fit in memory.
constexpr long kThrownTableTooLarge = 3;

class TTableElement : public TManagerElement {
public:
    // Probes rows x columns x 3000 bytes first; throws kThrownTableTooLarge when they are not
    // there (the rows and columns of a page's table have been clamped by then).
    explicit TTableElement(const TTableDescriptor& descriptor);
    // Takes the grid.
    explicit TTableElement(TTable* table);
    TTableElement(const TTableElement& source);

    THTMLElement* Clone() const override { return new TTableElement(*this); }
    int IsKind(TElementKind kind) const override {
        return TManagerElement::IsKind(kind) || kind == ElementKind("tabl");
    }
    void GetMinimumSize(TPoint& size) override;
    void GetMaximumSize(TPoint& size) override;
    int IsResizable() override { return 1; }
    void SetSize(const TPoint& size) override;
    TCommandAction* MakeResizeAction(const TRect& newBounds) override;
    void GetAvailableSize(TPoint& size) override;
    void CalcSize(TPoint& size) override;
    void Attach() override;
    void Detach() override;
    uint32_t GetElementFlags() override { return GetTable() ? GetTable()->GetFlags() : 0; }
    unsigned short* GetContentText(int32_t a, int32_t b) override {
        return GetTable() ? GetTable()->GetPlainText(a, b) : nullptr;
    }
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t argument) override;
    void GetCommandStatus(long command, const TRangeSpecifier& range, TCommandStatus& status) override;
    int KeyPress(int32_t key, int32_t modifiers) override;

    TTable* GetTable() const { return dynamic_cast<TTable*>(GetSubTree()); }
    // The preferred size: the grid's narrowest or its pixel WIDTH, and room to grow down.
    void GetPreferredSize(TPoint& size);
    void GetRememberedCells(TRangeSpecifier& range);
    void RememberSelection() { fRemembered = fSelection; }
    int32_t HoldsRows() const { return fHoldsRows; }
    void SetHoldsRows(int32_t rows) { fHoldsRows = rows; }
    // The selection becomes the range, corners in ascending order (no window needed).
    void SelectCells(const TRangeSpecifier& range);

private:
    int32_t fHoldsRows = 1;
    TRangeSpecifier fRemembered;
};

// A resize of the table element: Redo saves the table's and every cell's attributes and swaps
// the bounds (which rewrites WIDTH and HEIGHT); Undo swaps back and puts the attributes back.
class TTableResizeAction : public TResizeAction {
public:
    TTableResizeAction(TTableElement* element, const TRect& newBounds);
    ~TTableResizeAction() override;
    void Do() override { Redo(); }
    void Redo() override;
    void Undo() override;
    void Commit(int) override;

private:
    void Drop();

    TTableElement* fElement;
    TAttributeBundle* fTableBundle = nullptr;
    std::vector<TAttributeBundle*> fCellBundles;
};
