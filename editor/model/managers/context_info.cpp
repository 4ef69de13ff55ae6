/*
 * Follows which manager is current under a root manager and keeps a summary of its selection for
 * toolbar and menu handlers. The flow starts when the root broadcasts kCurrentManagerActive.
 * CurrentManagerChanged then accepts only text, table, image, source and form-field subtrees,
 * subscribes to the manager and calls SelectionChanged. SelectionChanged also runs on selection
 * and edit-mode messages. It rereads the selection, rebuilds the text or table part of the
 * summary, fetches the link URL and broadcasts kContextChanged. The root is listened to from the
 * moment it is set; the current manager is listened to only while it is current.
 */
#include "editor/model/managers/context_info.h"

#include <algorithm>
#include <set>

#include "editor/foundation/drawing/color_table.h"
#include "editor/foundation/drawing/rgb_color.h"
#include "editor/model/elements/table.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/managers/root_manager.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"

namespace {

// Element kinds treated as form fields; for these, character formatting is switched off.
const TElementKind kFormFieldKinds[] = {ElementKind("clrb"), ElementKind("pass"), ElementKind("popm"),
                                        ElementKind("subb"), ElementKind("txta"), ElementKind("txtf")};

bool IsFormFieldKind(TElementKind kind) {
    for (TElementKind k : kFormFieldKinds)
        if (k == kind)
            return true;
    return false;
}

// The styled text a text element shows; null for other elements and for texts without styles.
TStyledText* StyledTextOf(THTMLElement* element) {
    auto* textElement = dynamic_cast<TTextElement*>(element);
    TText* text = textElement ? textElement->GetText() : nullptr;
    // The class check comes before the cast, so other text classes give null.
    return text && text->IsClass(6) ? static_cast<TStyledText*>(text) : nullptr;
}

// A text element over an embedding text: the only texts the summary describes.
bool IsEmbeddingTextElement(THTMLElement* element) {
    if (!element || !element->IsKind(ElementKind("text")))
        return false;
    TStyledText* text = StyledTextOf(element);
    return text && text->IsClass(7);
}

// The alignment codes of the paragraphs from the one at start through the one that starts at or
// before end, or-ed together.
int32_t AlignmentBits(const TStyledText& text, const TRangeSpecifier& range) {
    // Walks paragraph style runs from range.start. For example, with a selection of 0 to 50, runs
    // ending at 20 and 60, and length 100: the run ending at 20 is OR-ed in, then the one ending
    // at 60, which passes 50, ends the walk.
    int32_t bits = 0;
    long length = text.GetLength();
    for (long at = range.start;;) {
        TStyleRefPair pair;
        long runEnd = text.GetParaStyleAt(at, pair);
        bits |= static_cast<const TParaStyle*>(pair.GetStyleObject())->GetValues().fAlignment;
        // A run end that does not move forward also ends the walk, which keeps it from looping on
        // one spot.
        if (runEnd <= at || runEnd > range.end || runEnd >= length)
            return bits;
        at = runEnd;
    }
}

}  // namespace

TContextInfo::TContextInfo(TManagerElement* root) {
    if (root)
        SetRootManager(root);
}

TContextInfo::~TContextInfo() { delete[] faceName; }

void TContextInfo::SetRootManager(TManagerElement* root) {
    home = root;
    if (root)
        root->AddListener(this);
}

TCommandStatus TContextInfo::GetCommandStatus(long command) {
    TCommandStatus status;
    if (current)
        current->GetCommandStatus(command, selection, status);
    return status;
}

int TContextInfo::CanAcceptKind(TElementKind kind) { return current ? current->CanAccept(kind) : 0; }

int TContextInfo::IsCurrentKind(TElementKind kind) {
    THTMLElement* subTree = current ? current->GetSubTree() : nullptr;
    return subTree ? subTree->IsKind(kind) : 0;
}

void TContextInfo::ListenToMessage(long message, void* parameter) {
    switch (message) {
    // Any dying broadcaster clears current without unsubscribing, so later calls behave as if no
    // manager were current.
    case kBroadcasterDying: current = nullptr; break;
    case kCurrentManagerActive: CurrentManagerChanged(static_cast<TManagerElement*>(parameter)); break;
    case kManagerSelectionChanged:
    case kEditModeSwitched: SelectionChanged(); break;
    case kURLNotice:
        // A notice holds its URL handle first.
        url = parameter ? *static_cast<const TURLHandle*>(parameter) : TURLHandle();
        BroadcastMessage(kContextChanged, &url);
        break;
    default: break;
    }
}

void TContextInfo::CurrentManagerChanged(TManagerElement* manager) {
    // The root manager stays subscribed even when it was current.
    if (current && current != home)
        current->RemoveListener(this);
    // Cleared before the checks, so a rejected manager leaves no current manager.
    current = nullptr;
    if (!manager)
        return;
    THTMLElement* e = manager->GetSubTree();
    TElementKind kind = e ? e->GetKind() : 0;
    bool text = IsEmbeddingTextElement(e);
    bool accepted = e && (e->IsKind(ElementKind("tabl")) || e->IsKind(ElementKind("inim")) ||
                          e->IsKind(ElementKind("imag")) || text || e->IsKind(ElementKind("hsrc")) ||
                          IsFormFieldKind(kind));
    if (!accepted) {
        // A rejected manager resets the summary but sends no kContextChanged.
        Reset();
        return;
    }
    current = manager;
    manager->AddListener(this);
    // For plain text subtrees, formatting is set from the style info later in SelectionChanged.
    if (!e->IsKind(ElementKind("text")) || IsFormFieldKind(kind))
        formatting = 0;
    SelectionChanged();
}

void TContextInfo::SelectionChanged() {
    if (!current)
        return;
    // The selection is read first because both summaries and the link lookup depend on it.
    current->GetSelection(selection);
    THTMLElement* e = current->GetSubTree();
    if (IsEmbeddingTextElement(e))
        UpdateTextInfo();
    else if (e && e->IsKind(ElementKind("tabl")))
        UpdateTableInfo();
    // Cleared first, so a selection without a link broadcasts an empty handle.
    url = TURLHandle();
    TAttributeBundle* linkData = nullptr;
    current->GetLink(selection, url, linkData);
    BroadcastMessage(kContextChanged, &url);
}

void TContextInfo::UpdateTextInfo() {
    THTMLElement* e = current->GetSubTree();
    TStyledText* text = e ? StyledTextOf(e) : nullptr;
    if (!text)
        return;
    alignmentBits = AlignmentBits(*text, selection);
    if (text->IsClass(8))
        baseSize = static_cast<TStructureText*>(text)->GetBaseSize();

    // The old face name is freed before the style info's one takes its place.
    delete[] faceName;
    faceName = nullptr;
    TCharStyleInfo info;
    text->GetCharStyleInfo(selection.start, selection.end, info);
    bitsEverywhere = info.bitsEverywhere;
    bitsNowhere = info.bitsNowhere;
    formatting = info.word;
    colour = info.colour;
    mixedColours = info.mixedColours;
    relativeSize = info.relativeSize;
    mixedSizes = info.mixedSizes;
    faceName = info.faceName;
    mixedFaces = info.mixedFaces;

    int kind = 0;
    long kindEnd = text->GetParaKindRun(selection.start, kind);
    paragraphKind = kind;
    // Mixed when the kind run that starts at the selection ends at or before its end: start 10,
    // end 30 and a run ending at 25 give 1.
    mixedParagraphKinds = kindEnd <= selection.end ? 1 : 0;

    listKind = 0;
    TStyleRefPair para;
    text->GetParaStyleAt(selection.start, para);
    // The list kind is read only when both the paragraph kind and the paragraph style's kind are
    // list items. The low byte of the list data is taken as the kind.
    if (kind == kListItemKind &&
        static_cast<const TParaStyle*>(para.GetStyleObject())->GetKind() == kListItemKind) {
        int32_t data = GetListData(para.GetBundle());
        listKind = data & 0xFF;
        // A definition list whose items are terms and definitions alike shows as one of terms.
        if (listKind == 6 && ((data >> 8) & 0xFF) == 6)
            listKind = 5;
    }
}

void TContextInfo::UpdateTableInfo() {
    // Cleared up front, so a subtree that is not a grid, or an empty selection, shows the default
    // colour and not mixed.
    colour = nullptr;
    mixedColours = 0;
    auto* table = dynamic_cast<MTableGrid*>(current->GetSubTree());
    if (!table || selection.end <= selection.start)
        return;
    int32_t rows = table->GetRowCount(), columns = table->GetColumnCount();
    // Positions clamped into the grid; an empty grid has no row or column 0 to start from.
    auto first = [](int32_t count, int32_t at) { return std::max(0, std::min(count - 1, at)); };
    // A position packs the row in its high 16 bits and the column in its low 16: 0x00020003 is row
    // 2, column 3.
    auto rowOf = [](int32_t position) { return int32_t(uint32_t(position) >> 16); };
    auto columnOf = [](int32_t position) { return position & 0xFFFF; };
    std::set<THTMLElement*> seen;
    // The end row and column are exclusive. A start of (1,2) and an end of (3,4) cover rows 1–2
    // and columns 2–3.
    for (int32_t row = first(rows, rowOf(selection.start)); row < std::min(rows, rowOf(selection.end)); ++row)
        for (int32_t column = first(columns, columnOf(selection.start));
             column < std::min(columns, columnOf(selection.end)); ++column) {
            THTMLElement* cell = table->GetCellText(row, column);
            // A cell that fills several grid slots is counted once.
            if (!cell || !seen.insert(cell).second)
                continue;
            TColorEntry* cellColour = nullptr;
            TAttributeBundle* bundle = cell->GetAttributes();
            const TAttribute* bgcolor = bundle ? bundle->GetAttribute(kAttrBGCOLOR) : nullptr;
            TRGBColor rgb;
            // A missing or unparsable BGCOLOR counts as the default colour (null).
            if (bgcolor && bgcolor->GetText() && TRGBColor::Parse(bgcolor->GetText(), &rgb))
                cellColour = TColorTable::FindOrAddColor(rgb);
            // The first cell sets the colour; any later cell with a different one marks the
            // colours mixed.
            if (seen.size() == 1)
                colour = cellColour;
            else if (cellColour != colour)
                mixedColours = 1;
        }
}

void TContextInfo::Reset() {
    bitsEverywhere = bitsNowhere = 0;
    formatting = 0;
    colour = nullptr;
    // Back to the field's first value of 1.
    alignmentBits = 1;
    paragraphKind = mixedParagraphKinds = 0;
    relativeSize = mixedSizes = listKind = 0;
    // The owned face name is freed so it is not lost when the next update replaces it.
    delete[] faceName;
    faceName = nullptr;
    mixedFaces = 0;
}
