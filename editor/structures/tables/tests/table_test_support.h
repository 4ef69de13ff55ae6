#pragma once
// Pages with tables for the table tests: the table maker installed over the page reader's, the
// table elements of a read page in document order, each grid listed as the browser oracle lists
// it, and a table written alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/tests/page_reading.h"
#include "editor/model/html/tag_codes.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_context.h"
#include "editor/structures/tables/table_element.h"

// Installs the table maker for the test's life and puts back the one it found.
struct TTableMakerScope {
    TTableMakerScope() : saved(GetSubContextMaker(kTableTag)) { InstallTableContextMaker(); }
    ~TTableMakerScope() { SetSubContextMaker(kTableTag, saved); }
    TSubContextMaker saved;
};

// Each cell once, at its first slot, row-major.
inline void ForEachCell(TTable* table, const std::function<void(int32_t, int32_t, TTableCell*)>& visit) {
    std::vector<bool> seen(size_t(table->GetChildCount()), false);
    for (int32_t r = 0; r < table->Rows(); ++r)
        for (int32_t c = 0; c < table->Columns(); ++c) {
            uint32_t code = table->GetSlot(r, c);
            if (code > kLastCellIndex || seen[code])
                continue;
            seen[code] = true;
            visit(r, c, table->GetCell(r, c));
        }
}

// Every table element of the text and of the cells inside it, in document order.
inline void CollectTables(TText* text, std::vector<TTableElement*>& out) {
    if (!text || !text->IsClass(7))
        return;
    auto* embedding = static_cast<TEmbeddingText*>(text);
    for (long i = 0; i < embedding->GetLength(); ++i) {
        if (!embedding->IsEmbeddingAt(i))
            continue;
        TElementMark* mark = embedding->GetMarkAt(i);
        auto* element = mark ? dynamic_cast<TTableElement*>(mark->GetElement()) : nullptr;
        if (!element)
            continue;
        out.push_back(element);
        ForEachCell(element->GetTable(),
                    [&](int32_t, int32_t, TTableCell* cell) { CollectTables(cell->GetText()->GetText(), out); });
    }
}

inline std::vector<TTableElement*> TablesOf(const TReadPage& page) {
    std::vector<TTableElement*> tables;
    CollectTables(page.text.get(), tables);
    return tables;
}

// "T", then "row column rowspan colspan" for each cell at its first slot, row-major.
inline std::string GridListing(TTable* table) {
    std::string out = "T\n";
    ForEachCell(table, [&](int32_t r, int32_t c, TTableCell* cell) {
        out += std::to_string(r) + " " + std::to_string(c) + " " + std::to_string(cell->GetRowSpan()) + " " +
               std::to_string(cell->GetColumnSpan()) + "\n";
    });
    return out;
}

inline std::string TableHTML(THTMLElement* element) {
    TWrittenPage out;
    element->WriteElement(out.writer);
    return out.Text();
}

inline std::string CellTextOf(TTableCell* cell) {
    std::string out;
    TText* text = cell->GetText()->GetText();
    for (long i = 0; i < cell->GetTextLength(); ++i)
        out += char(text->GetChar(i));
    return out;
}
