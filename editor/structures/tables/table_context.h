#pragma once
// The parse contexts of tables: TTableContext reads one TABLE (its rows, cells, caption and the
// markup between them) and puts a table element into the body's flow at its end; its
// TTableBodyContext reads the content of each cell and of the caption as a small body. A table
// nested deeper than the program opens is kept whole as written.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/sub_context.h"

class TAttributeBundle;
class TPrivateCell;
class TTable;
class TTableContext;

// Tables open inside each other beyond this are kept as written.
constexpr int32_t kDeepestTable = 10;

// Makes the TABLE maker of the page reader this subsystem's; answers the previous one.
void InstallTableContextMaker();

class TTableBodyContext : public TBodyContext {
public:
    TTableBodyContext(TTableContext* table, int16_t tag);

    // Collects the content of another cell or caption.
    void Reset(int16_t tag);
    int16_t GetCellTag() const { return fTag; }
    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;

private:
    TTableContext* fTable;
    int16_t fTag;
};

class TTableContext : public TSubContext {
public:
    // Takes the TABLE tag's attributes.
    TTableContext(TBodyContext* body, TAttributeBundle* attributes);
    ~TTableContext() override;

    void Begin() override;
    int StartTag(int16_t code) override;
    int EndTag(int16_t code) override;
    void Text(const char* text) override;
    void UnknownTag(int isEnd, const char* name, const char* attributeText) override;
    void RawText(const char* text) override;
    // Builds the table and puts its element into the body.
    TObject* Flush() override;

private:
    void OpenCell(int16_t tag);
    // The content read so far goes to the cell or the caption.
    void EndCell();
    // Markup outside the cells, kept where it stood.
    void Keep(const std::string& text);
    std::string TagAsWritten(int isEnd);

    TTable* fGrid = nullptr;
    TAttributeBundle* fTableAttributes;
    TStructureText* fCaptionText = nullptr;
    int32_t fCaptionAtBottom = 0;
    int32_t fCaptionRead = 0;
    TTableBodyContext* fNested = nullptr;
    int32_t fCellOpen = 0;
    TAttributeBundle* fCellAttributes = nullptr;
    std::vector<TPrivateCell*> fCells;
    int32_t fCurrentRow = -1;
    int32_t fCurrentColumn = -1;
    int32_t fLastRow = -1;
    int32_t fLastColumn = -1;
    int32_t fBetweenRows = 1;
    int32_t fAfterCell = 1;
    int32_t fCounted = 0;
    int32_t fSavedAlignment = 0;
};
