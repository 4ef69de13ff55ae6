#pragma once
// The undoable table edits: joining and splitting cells, inserting and deleting rows and
// columns, changing cell attributes and types, moving and inserting dividers, and the caption.
// Each keeps what its undo needs (a copy of the cells it replaced, the fragment it removed, or
// copies of attribute bundles) and runs the grid's own operations again to redo.

#include <cstdint>
#include <vector>

#include "editor/model/elements/command_action.h"

class TAttributeBundle;
class TTable;
class TTableCaption;
class TTableCellText;
class TTableElement;

class TJoinCellsAction : public TCommandAction {
public:
    explicit TJoinCellsAction(TTable* table);
    ~TJoinCellsAction() override;
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    TTable* fTable;
    THTMLElement* fCopy = nullptr;
    TRangeSpecifier fRange;
};

class TSplitCellAction : public TCommandAction {
public:
    TSplitCellAction(TTableCellText* text, int intoColumns, int32_t offset);
    ~TSplitCellAction() override;
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    TTable* fTable;
    int fIntoColumns;
    int32_t fOffset;
    TRangeSpecifier fCellRange;
    TTableElement* fFragment = nullptr;
};

// Keeps copies of the cells' bundles over a rectangle, once for every position a cell covers.
class TUndoableTableAction : public TCommandAction {
public:
    TUndoableTableAction(TTable* table, long command);
    ~TUndoableTableAction() override;
    void Do(TRangeSpecifier& range) override { Redo(range); }
    void Commit(int undone) override;
    virtual void SaveCellAttributes(int32_t row0, int32_t column0, int32_t row1, int32_t column1);
    virtual void RestoreCellAttributes(int32_t row0, int32_t column0, int32_t row1, int32_t column1);
    // All the cells' bundles and the table's own: freezing sizes rewrites its WIDTH or HEIGHT.
    void SaveAll();
    void RestoreAll();

protected:
    void DropSaved();

    TTable* fTable;
    std::vector<TAttributeBundle*> fSaved;
    TAttributeBundle* fTableBundle = nullptr;
};

class TInsertCellsAction : public TUndoableTableAction {
public:
    TInsertCellsAction(TTable* table, long command, int rows);
    void Redo(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;

private:
    int fRows;
    int32_t fFirst = 0;
    int32_t fCount = 0;
};

class TInsertRowAction : public TInsertCellsAction {
public:
    explicit TInsertRowAction(TTable* table);
};

class TInsertColumnAction : public TInsertCellsAction {
public:
    explicit TInsertColumnAction(TTable* table);
};

class TDeleteCellsAction : public TCommandAction {
public:
    TDeleteCellsAction(TTable* table, long command, int rows);
    ~TDeleteCellsAction() override;
    void Do(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    TTable* fTable;
    int fRows;
    TTableElement* fFragment = nullptr;
};

class TDeleteRowAction : public TDeleteCellsAction {
public:
    explicit TDeleteRowAction(TTable* table);
};

class TDeleteColumnAction : public TDeleteCellsAction {
public:
    explicit TDeleteColumnAction(TTable* table);
};

class TChangeCellAttributeAction : public TCommandAction {
public:
    // Takes the bundle; an empty (or null) one removes WIDTH.
    TChangeCellAttributeAction(TTable* table, TAttributeBundle* bundle, int remove);
    ~TChangeCellAttributeAction() override;
    void Do(TRangeSpecifier& range) override { Redo(range); }
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;
    void Commit(int undone) override;

private:
    // A single HEIGHT reaches the whole rows of the range, a single WIDTH the whole columns.
    TRangeSpecifier Widened(const TRangeSpecifier& range) const;

    TTable* fTable;
    TAttributeBundle* fBundle;
    int fRemove;
    std::vector<TAttributeBundle*> fOld;
};

class TChangeCellTypeAction : public TCommandAction {
public:
    // type 0 makes header cells, any other data cells.
    TChangeCellTypeAction(TTable* table, int32_t type);
    void Do(TRangeSpecifier& range) override { Redo(range); }
    void Undo(TRangeSpecifier& range) override;
    void Redo(TRangeSpecifier& range) override;

private:
    TTable* fTable;
    int32_t fType;
    std::vector<int32_t> fOldTypes;
};

class TMoveRowDividerAction : public TUndoableTableAction {
public:
    TMoveRowDividerAction(TTable* table, int32_t divider, int32_t delta);
    void Redo(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;

private:
    int32_t fDivider;
    int32_t fDelta;
};

class TMoveColumnDividerAction : public TUndoableTableAction {
public:
    TMoveColumnDividerAction(TTable* table, int32_t divider, int32_t delta);
    void Redo(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;

private:
    int32_t fDivider;
    int32_t fDelta;
};

class TInsertRowDividerAction : public TUndoableTableAction {
public:
    TInsertRowDividerAction(TTable* table, int32_t divider, int32_t height);
    void Redo(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;

private:
    int32_t fDivider;
    int32_t fHeight;
};

class TInsertColumnDividerAction : public TUndoableTableAction {
public:
    TInsertColumnDividerAction(TTable* table, int32_t divider, int32_t width);
    void Redo(TRangeSpecifier& range) override;
    void Undo(TRangeSpecifier& range) override;

private:
    int32_t fDivider;
    int32_t fWidth;
};

// One swap each time: the grid's caption comes out and the held one goes in.
class TTableCaptionAction : public TCommandAction {
public:
    // Takes the caption (null: the action removes the grid's caption).
    TTableCaptionAction(TTableElement* element, TTableCaption* caption);
    ~TTableCaptionAction() override;
    void Do(TRangeSpecifier&) override { Swap(); }
    void Undo(TRangeSpecifier&) override { Swap(); }
    void Redo(TRangeSpecifier&) override { Swap(); }
    void Commit(int) override;

private:
    void Swap();

    TTableElement* fElement;
    TTableCaption* fCaption;
};

// The action a divider drag ends in: a move, or with Control an insertion, of the divider by
// the distance; none for a drag that went nowhere, which changes nothing.
TCommandAction* MakeDividerAction(TTable* table, int columnDivider, int32_t divider, int32_t distance, int control);
