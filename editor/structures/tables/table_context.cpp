/*
 * Reads one TABLE from the page. TTableContext counts rows and columns as TR, TD and TH arrive. It
 * hands each cell's or caption's content to a single TTableBodyContext, which it reuses, and keeps
 * any other markup in the grid's extra HTML at the position where it appeared. At the end it lays
 * out the collected cells, builds the grid and caption, and inserts a table element into the body.
 * A shared open-table count goes up in Begin and down in Flush or the destructor. Once that count
 * reaches kDeepestTable, the table is read as raw text by TKeptTableContext instead.
 */
#include "editor/structures/tables/table_context.h"

#include <cctype>
#include <cstring>

#include "editor/foundation/services/alert.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/raw_block_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/cheap_text.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"
#include "editor/structures/tables/table_element.h"

namespace {

enum : unsigned { kTableInCaptionAlert = 673 };

// An empty string counts as blank. Each byte goes to isspace as unsigned char, so bytes above 127
// stay in range.
bool IsBlank(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (!isspace(*p))
            return false;
    return true;
}

// Text as markup again: the reader decoded its references.
std::string EscapedText(const char* text) {
    // Only &, < and > are escaped; quotes and other characters pass through, so "a<b" becomes
    // "a&lt;b".
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p;
        }
    }
    return out;
}

// A table too deep for the grid: read as written up to the end tag that closes it, the tables
// inside it included, and kept as one element.
class TKeptTableContext : public TRawBlockContext {
public:
    TKeptTableContext(TBodyContext* body, const char* name, const char* attributes)
        : TRawBlockContext(body, kTableTag, name, attributes), fName(name ? name : "TABLE") {}

    int EndTag(int16_t code) override {
        // An end tag that closes an inner table is passed on as an unknown end tag so it stays in
        // the kept content, and raw reading starts again. Only the end tag that leaves no inner
        // table open goes to the base class.
        if (!IsClosing() && code == kTableTag && OpenInside() > 0) {
            TStringContext::UnknownTag(1, GetParser() && GetParser()->GetTagName() ? GetParser()->GetTagName()
                                                                                   : fName.c_str(),
                                       "");
            ++fClosed;
            if (TPageParser* parser = GetParser())
                parser->BeginRawText(fName.c_str());
            return 1;
        }
        return TRawBlockContext::EndTag(code);
    }

private:
    // The tables opened in the text read so far that are still open, not counting this one.
    int32_t OpenInside() const {
        const TCheapText* text = GetContent();
        int32_t opened = 0;
        // The check is case-insensitive on the five letters. The character after them must be '>'
        // or white space, so a tag such as "<TABLED" is not counted. A match at the very end of
        // the text is counted.
        for (long i = 0; i + 6 <= text->GetLength(); ++i) {
            if (text->GetChar(i) != '<')
                continue;
            static const char kName[] = "TABLE";
            bool match = true;
            for (int k = 0; k < 5 && match; ++k)
                match = toupper(text->GetChar(i + 1 + k)) == kName[k];
            unsigned short after = i + 6 < text->GetLength() ? text->GetChar(i + 6) : '>';
            if (match && (after == '>' || isspace(after)))
                ++opened;
        }
        // Content "<TABLE><TR><TD><table>" gives opened 2, so 2 - 1 - 0 = 1: the next end tag is
        // taken as the inner table's and fClosed becomes 1. After that, 2 - 1 - 1 = 0, so the end
        // tag after it closes this table.
        return opened - 1 - fClosed;
    }

    std::string fName;
    int32_t fClosed = 0;
};

TContext* MakeTableContext(TBodyContext* body, int16_t, TAttributeBundle* bundle, int32_t) {
    // Past the depth limit the parsed bundle is not used, so it is freed here. The kept context is
    // given the tag's name and attribute text as the parser read them. Otherwise TTableContext
    // takes ownership of the bundle.
    if (OpenTableCount() >= kDeepestTable) {
        delete bundle;
        TPageParser* parser = body->GetParser();
        return new TKeptTableContext(body, parser ? parser->GetTagName() : "TABLE",
                                     parser ? parser->GetAttributeText() : "");
    }
    return new TTableContext(body, bundle);
}

}  // namespace

void InstallTableContextMaker() { SetSubContextMaker(kTableTag, MakeTableContext); }

// The content of a cell or caption.

TTableBodyContext::TTableBodyContext(TTableContext* table, int16_t tag)
    : TBodyContext(table), fTable(table), fTag(tag) {}

void TTableBodyContext::Reset(int16_t tag) { fTag = tag; }

void TTableBodyContext::Begin() {
    TBodyContext::Begin();
    // Begin sets the default alignment, so OpenCell applies a cell's ALIGN only after calling
    // Begin.
    SetDefaultAlignment(fTag == kTHTag || fTag == kCaptionTag ? kCentreAlign : kLeftAlign);
}

int TTableBodyContext::StartTag(int16_t code) {
    switch (code) {
    case kTRTag:
    case kTHTag:
    case kTDTag:
        if (fTag != kCaptionTag || code != kTRTag || true) {
            // A new row or cell closes the open cell.
            CloseUpTo(this);
            TTableContext* table = fTable;
            // Ending the current cell first means the table handles the new tag with no cell open.
            table->EndTag(fTag);
            return table->StartTag(code);
        }
        break;
    case kTableTag:
        // A table inside a caption is reported, but the body still reads it.
        if (fTag == kCaptionTag)
            TAlert(kTableInCaptionAlert, 1, TAlert::kOKAlert, 0);
        break;
    default: break;
    }
    return TBodyContext::StartTag(code);
}

int TTableBodyContext::EndTag(int16_t code) {
    TPageParser* parser = GetParser();
    TContext* current = parser ? parser->GetCurrentContext() : nullptr;
    TTableContext* table = fTable;
    switch (code) {
    case kTableTag:
        // The end of a table opened inside the cell is the body's to take.
        if (current != this && current && current->GetTag() == kTableTag && current != table)
            break;
        CloseUpTo(this);
        table->EndTag(fTag);
        return table->EndTag(kTableTag);
    case kCaptionTag:
    case kTHTag:
    case kTDTag:
        // A mismatched end tag, such as </TH> inside a TD, does not end the cell; the body handles
        // it instead.
        if (code != fTag)
            break;
        CloseUpTo(this);
        return table->EndTag(code);
    case kTRTag:
        // A row end inside a caption is left to the body and does not end the caption.
        if (fTag == kCaptionTag)
            break;
        CloseUpTo(this);
        table->EndTag(fTag);
        return table->EndTag(kTRTag);
    default: break;
    }
    return TBodyContext::EndTag(code);
}

// The table.

TTableContext::TTableContext(TBodyContext* body, TAttributeBundle* attributes)
    : TSubContext(body, kTableTag), fTableAttributes(attributes ? attributes : new TAttributeBundle) {}

TTableContext::~TTableContext() {
    // fCounted is cleared by Flush, so the shared count drops exactly once, including when the
    // context is destroyed without flushing.
    if (fCounted)
        --OpenTableCount();
    delete fGrid;
    delete fTableAttributes;
    delete fCaptionText;
    delete fNested;
    delete fCellAttributes;
    for (TPrivateCell* cell : fCells)
        delete cell;
}

void TTableContext::Begin() {
    TSubContext::Begin();
    if (!fCounted) {
        ++OpenTableCount();
        fCounted = 1;
    }
    if (!fGrid)
        fGrid = new TTable;
}

std::string TTableContext::TagAsWritten(int isEnd) {
    TPageParser* parser = GetParser();
    if (!parser)
        return std::string();
    const char* name = parser->GetTagName() ? parser->GetTagName() : "";
    const char* attributes = isEnd ? nullptr : parser->GetAttributeText();
    return std::string(isEnd ? "</" : "<") + name + (attributes ? attributes : "") + ">";
}

void TTableContext::Keep(const std::string& text) {
    // Nothing is kept unless the reader keeps unknown markup. Where text goes depends on position:
    // before any row (placed differently before and after a caption), between rows, inside a row
    // before its first cell, or after the current cell.
    if (text.empty() || !GetKeepUnknownMarkup())
        return;
    TTableExtraHTML& extra = fGrid->GetExtraHTML();
    if (fCurrentRow < 0) {
        if (fCaptionRead)
            extra.AddAtRow(0, 1, text);
        else
            extra.AddAtStart(text);
    } else if (fBetweenRows) {
        extra.AddAtRow(fCurrentRow, 0, text);
    } else if (fCurrentColumn < 0) {
        extra.AddAtCell(fCurrentRow, 0, 1, text);
    } else {
        extra.AddAtCell(fCurrentRow, fCurrentColumn, 0, text);
    }
}

void TTableContext::OpenCell(int16_t tag) {
    TPageParser* parser = GetParser();
    // The same nested context is reused for every cell and only given the new tag.
    if (!fNested)
        fNested = new TTableBodyContext(this, tag);
    else
        fNested->Reset(tag);
    delete fCellAttributes;
    fCellAttributes = new TAttributeBundle;
    if (parser)
        parser->GetAttributes(fCellAttributes);
    fNested->SetParent(this);
    if (parser)
        parser->SetCurrentContext(fNested);
    fNested->Begin();
    // Only an integer ALIGN of LEFT, CENTER or RIGHT overrides the default; any other value keeps
    // the alignment set by Begin.
    if (const TAttribute* align = fCellAttributes->GetAttribute(kAttrALIGN))
        if (align->GetKind() == kIntegerKind &&
            (align->GetLong() == kAlignLeft || align->GetLong() == kAlignCenter || align->GetLong() == kAlignRight))
            fNested->SetDefaultAlignment(ParagraphAlignmentOf(int32_t(align->GetLong())));
    // The alignment recorded when the cell opens is what EndCell turns into the cell's horizontal
    // alignment.
    fSavedAlignment = fNested->GetDefaultAlignment();
    fCellOpen = 1;
}

void TTableContext::EndCell() {
    // A second call does nothing. This matters because a row end, a table end and Flush can each
    // call EndCell for the same cell.
    if (!fCellOpen)
        return;
    fCellOpen = 0;
    TStructureText* content = fNested->DetachResult();
    if (TPageParser* parser = GetParser())
        parser->SetCurrentContext(this);
    if (fNested->GetCellTag() == kCaptionTag) {
        delete fCaptionText;
        fCaptionText = content;
        fCaptionRead = 1;
        const TAttribute* align = fCellAttributes->GetAttribute(kAttrALIGN);
        // The caption goes to the bottom for an integer ALIGN of BOTTOM or for the text "BOTTOM"
        // in any case; any other value leaves it at the top. A second caption's text would replace
        // the first, but StartTag refuses a second CAPTION.
        fCaptionAtBottom = align && align->GetKind() == kIntegerKind && align->GetLong() == kAlignBottom;
        if (align && align->IsText() && align->GetText() && strcasecmp(align->GetText(), "BOTTOM") == 0)
            fCaptionAtBottom = 1;
        return;
    }
    auto* text = new TTableCellText(content, 1, 1);
    if (fNested->GetCellTag() == kTHTag)
        text->cellType = kHeaderCell;
    text->horizontalAlignment = fSavedAlignment == kLeftAlign    ? kAlignLeft
                                : fSavedAlignment == kCentreAlign ? kAlignCenter
                                                                  : kAlignRight;
    TAttributeBundle* attributes = fCellAttributes;
    // The bundle now belongs to the text, so it is cleared here and not deleted by the next
    // OpenCell or the destructor. A caption's bundle stays in the field and is freed there.
    fCellAttributes = nullptr;
    text->SetAttributes(attributes);
    fCells.push_back(new TPrivateCell(fCurrentRow, fCurrentColumn, text));
    // The column span is read after SetAttributes has applied COLSPAN. A cell at column 2 with
    // span 3 leaves the current column at 4, so the next TD is placed at column 5.
    if (text->columnSpan > 1) {
        fCurrentColumn += text->columnSpan - 1;
        fLastColumn = std::max(fLastColumn, fCurrentColumn);
    }
    fAfterCell = 1;
}

int TTableContext::StartTag(int16_t code) {
    TPageParser* parser = GetParser();
    switch (code) {
    case kCommentTag: {
        const char* text = parser ? parser->GetCommentText() : nullptr;
        // Comments are kept verbatim, rebuilt with their delimiters.
        Keep(std::string("<!--") + (text ? text : "") + "-->");
        return 1;
    }
    case kCaptionTag:
        // A second caption, or a caption tag inside an open cell, is ignored.
        if (fCaptionRead || fCellOpen)
            return 1;
        OpenCell(kCaptionTag);
        return 1;
    case kTRTag: {
        auto* bundle = new TAttributeBundle;
        if (parser)
            parser->GetAttributes(bundle);
        fGrid->AppendRowAttributes(bundle);
        fCurrentColumn = -1;
        fLastRow = std::max(fLastRow, ++fCurrentRow);
        fBetweenRows = 0;
        return 1;
    }
    case kTHTag:
    case kTDTag:
        // A cell with no TR before it opens row 0 and gives that row an empty attribute bundle.
        if (fCurrentRow < 0) {
            fCurrentRow = 0;
            fLastRow = std::max(fLastRow, 0);
            fGrid->AppendRowAttributes(new TAttributeBundle);
            fBetweenRows = 0;
        } else if (fBetweenRows) {
            // A cell after a row's end starts the next row, as a browser reads it.
            fGrid->AppendRowAttributes(new TAttributeBundle);
            fCurrentColumn = -1;
            fLastRow = std::max(fLastRow, ++fCurrentRow);
            fBetweenRows = 0;
        }
        fLastColumn = std::max(fLastColumn, ++fCurrentColumn);
        fAfterCell = 1;
        OpenCell(code);
        return 1;
    default:
        // Markup between the cells stays where it was written.
        Keep(TagAsWritten(0));
        return 1;
    }
}

int TTableContext::EndTag(int16_t code) {
    switch (code) {
    case kTableTag:
        EndCell();
        return fParent ? fParent->EndTag(code) : 1;
    case kCaptionTag:
        if (fCellOpen && fNested->GetCellTag() == kCaptionTag)
            EndCell();
        return 1;
    case kTRTag:
        EndCell();
        fBetweenRows = 1;
        return 1;
    case kTHTag:
    case kTDTag:
        if (fCellOpen && fNested->GetCellTag() == code) {
            EndCell();
            return 1;
        }
        // A cell end tag with no cell open is dropped. With a different cell open, it is kept as
        // written.
        if (!fCellOpen)
            return 1;
        break;
    default: break;
    }
    Keep(TagAsWritten(1));
    return 1;
}

void TTableContext::Text(const char* text) {
    // Text made only of white space between cells is dropped.
    if (!text || IsBlank(text))
        return;
    // The line ends and indents the writer puts around kept text read back as blanks at its
    // ends: kept without them, the text reads back the same.
    std::string kept(text);
    // For example, "\n  Note\n" is kept as "Note".
    kept.erase(kept.find_last_not_of(" \t\r\n") + 1);
    kept.erase(0, kept.find_first_not_of(" \t\r\n"));
    Keep(EscapedText(kept.c_str()));
}

void TTableContext::UnknownTag(int isEnd, const char* name, const char* attributeText) {
    if (name)
        Keep(std::string(isEnd ? "</" : "<") + name + (attributeText ? attributeText : "") + ">");
}

void TTableContext::RawText(const char* text) {
    if (text)
        Keep(text);
}

TObject* TTableContext::Flush() {
    if (!fGrid)
        return nullptr;
    // A cell that is still open at the end of input is finished first.
    EndCell();
    LayOutParsedCells(fCells, fLastRow, fLastColumn);
    // The rows are those the cells reach, and no more than the parsed spans allow.
    TTableDescriptor descriptor(fLastRow + 1, fLastColumn + 1);
    TTable* grid = fGrid;
    // The grid is cleared here so the destructor does not free the grid that the new element now
    // holds.
    fGrid = nullptr;
    grid->InitFromDescriptor(descriptor, 0);
    TAttributeBundle* attributes = fTableAttributes;
    fTableAttributes = nullptr;
    grid->SetUpdating(1);
    grid->SetAttributes(attributes);
    if (fCaptionText) {
        grid->SetCaption(new TTableCaption(new TTableCaptionText(fCaptionText, fCaptionAtBottom)));
        fCaptionText = nullptr;
    }
    // Each cell is placed into the grid and then deleted; the list is emptied so no cell is freed
    // twice.
    for (TPrivateCell* cell : fCells) {
        cell->PlaceInto(grid);
        delete cell;
    }
    fCells.clear();
    grid->FillEmptySlots();
    grid->SetUpdating(0);
    grid->UpdateSize();
    fBody->InsertElement(new TTableElement(grid), 1);
    if (fCounted) {
        // The count is lowered here and fCounted cleared, so the destructor does not lower it
        // again.
        --OpenTableCount();
        fCounted = 0;
    }
    return nullptr;
}
