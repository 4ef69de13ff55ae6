// The TABLE attributes and the written table: TABLE, its caption, TR per row and each cell at
// the first slot it covers, with the markup kept between them put back where it stood.

#include <algorithm>

#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/structures/tables/table.h"
#include "editor/structures/tables/table_cell.h"

namespace {

// When the attribute is absent, percent takes the caller's default and -1 means no size; WIDTH
// defaults to percent and HEIGHT to pixels. A present value is clamped to 1..10000, and percent is
// 1 only for the percent kind.
int32_t TableSizeOf(const TAttribute* attribute, int32_t& percent, int32_t absentPercent) {
    if (!attribute) {
        percent = absentPercent;
        return -1;
    }
    percent = attribute->GetKind() == kPercentKind;
    return int32_t(std::clamp<long>(attribute->GetInteger(), 1, 10000));
}

void WriteTableSize(TAttributeBundle* bundle, uint16_t id, int32_t value, int32_t percent) {
    // -1 removes the attribute, so a table without that size writes none.
    if (value == -1)
        bundle->RemoveAttribute(id);
    else
        bundle->SetAttribute(id, percent ? kPercentKind : kIntegerKind, value);
}

}  // namespace

void TTable::ReadAttributes(TAttributeBundle* bundle) {
    fWidth = TableSizeOf(bundle->GetAttribute(kAttrWIDTH), fWidthIsPercent, 1);
    // Flag bit 0x40 is kept in step with fWidthIsPercent.
    fFlags = fWidthIsPercent ? fFlags | 0x40 : fFlags & ~0x40u;
    fHeight = TableSizeOf(bundle->GetAttribute(kAttrHEIGHT), fHeightIsPercent, 0);
    const TAttribute* border = bundle->GetAttribute(kAttrBORDER);
    // An absent BORDER gives 0, an integer is clamped to 0..500, and any other kind of value gives
    // 1.
    if (!border)
        fBorder = 0;
    else if (border->GetKind() == kIntegerKind)
        fBorder = int32_t(std::clamp<long>(border->GetLong(), 0, 500));
    else
        fBorder = 1;
    const TAttribute* spacing = bundle->GetAttribute(kAttrCELLSPACING);
    // Spacing defaults to 2 and padding to 0, both clamped to 0..500. The padding is then pushed
    // into every cell.
    fCellSpacing = spacing ? int32_t(std::clamp<long>(spacing->GetInteger(), 0, 500)) : 2;
    const TAttribute* padding = bundle->GetAttribute(kAttrCELLPADDING);
    fCellPadding = padding ? int32_t(std::clamp<long>(padding->GetInteger(), 0, 500)) : 0;
    for (int32_t i = 0; i < GetChildCount(); ++i)
        CellAtIndex(i)->SetPadding(fCellPadding);
    // While fUpdating is set, the layout and the redraw are left for later.
    if (!fUpdating) {
        UpdateSize();
        Invalidate();
    }
}

void TTable::WriteAttributesToBundle(TAttributeBundle* bundle) {
    // The attributes are removed first so that absent sizes stay absent; border, spacing and
    // padding are always written, even when they hold their defaults.
    for (uint16_t id : {kAttrWIDTH, kAttrHEIGHT, kAttrBORDER, kAttrCELLSPACING, kAttrCELLPADDING})
        bundle->RemoveAttribute(id);
    WriteTableSize(bundle, kAttrWIDTH, fWidth, fWidthIsPercent);
    WriteTableSize(bundle, kAttrHEIGHT, fHeight, fHeightIsPercent);
    bundle->SetAttribute(kAttrBORDER, kIntegerKind, fBorder);
    bundle->SetAttribute(kAttrCELLSPACING, kIntegerKind, fCellSpacing);
    bundle->SetAttribute(kAttrCELLPADDING, kIntegerKind, fCellPadding);
}

void TTable::WriteTagStart(THTMLWriter& writer) {
    writer.Write("<TABLE", -1, 0);
    // This calls the base THTMLElement version explicitly, not this class's WriteAttributes
    // override, which writes the caption, rows and cells.
    THTMLElement::WriteAttributes(writer);
    writer.Write(">", -1, 0);
    writer.AddIndent(1);
    writer.EndLine();
}

int TTable::WriteAttributes(THTMLWriter& writer) {
    fExtraHTML->WriteAtStart(writer);
    if (fCaption)
        fCaption->WriteElement(writer);
    // written marks each cell index once, so a spanning cell is written only at its first slot in
    // row-major order. Slot codes above kLastCellIndex write no cell, but the markup kept before
    // and after that slot is still written.
    std::vector<bool> written(size_t(GetChildCount()), false);
    for (int32_t row = 0; row < fRows; ++row) {
        writer.EndLine();
        fExtraHTML->WriteBeforeRow(row, writer);
        writer.Write("<TR", -1, kWrapBefore);
        // Row attributes are written only when a bundle is stored for that row.
        if (size_t(row) < fRowAttributes.size() && fRowAttributes[size_t(row)])
            writer.WriteAttributes(fRowAttributes[size_t(row)], nullptr);
        writer.Write(">", -1, 0);
        writer.AddIndent(1);
        for (int32_t column = 0; column < fColumns; ++column) {
            writer.EndLine();
            fExtraHTML->WriteBeforeCell(row, column, writer);
            uint32_t code = GetSlot(row, column);
            if (code <= kLastCellIndex && !written[code]) {
                written[code] = true;
                CellAtIndex(int32_t(code))->WriteElement(writer);
            }
            fExtraHTML->WriteAfterCell(row, column, writer);
        }
        writer.AddIndent(-1);
        writer.EndLine();
        writer.Write("</TR>", -1, 0);
        fExtraHTML->WriteAfterRow(row, writer);
    }
    return 1;
}

void TTable::WriteTagEnd(THTMLWriter& writer) {
    writer.AddIndent(-1);
    writer.EndLine();
    writer.Write("</TABLE>", -1, 0);
}
