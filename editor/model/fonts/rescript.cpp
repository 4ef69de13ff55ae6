/*
 * Brings texts in line with a change of the current script. Characters are rescripted from the end
 * of the text back to the start, so in a single-byte script runes above 255 become no-break
 * spaces, and in a double-byte script the high single-byte codes are deleted. Embedded managers
 * hand their text elements, or their table cells and caption, to the same steps. Runs whose family
 * is a script font id are then moved to the current script's id for the same slot. Each element is
 * then stamped with the current character set. SyncCharsetToFocus takes the focused text's
 * character set as the current one.
 */
#include "editor/model/fonts/rescript.h"

#include <set>

#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/elements/table.h"
#include "editor/model/elements/text_element.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/embedding_text.h"
#include "editor/model/text/text.h"

namespace {

constexpr unsigned short kNoBreakSpace = 160;
constexpr int16_t kJapaneseFixedFontID = -13;

// The slot of a script font id (-2 to -39), 0 for any other id.
int SlotOf(int32_t id) {
    // Ids -1 and -40 give 0 as well. -13 gives slot 5, and -16 gives 13 % 8 = 0, which becomes
    // slot 8.
    if (id > -2 || id < -39)
        return 0;
    int slot = -id % 8;
    return slot == 0 ? 8 : slot;
}

// The current script's font id of a slot.
int16_t CurrentSlotID(int slot) {
    static int16_t (*const ids[])() = {GetScriptFontID1, GetScriptFontID2, GetScriptFontID3,
                                       GetScriptFontID4, GetScriptFontID5, GetScriptFontID6,
                                       GetScriptFontID7, GetScriptFontID8};
    // The slot must be 1 to 8; every caller filters out slot 0 before calling.
    return ids[slot - 1]();
}

TCharStyleValues StyleValuesAt(const TText& text, long offset, long& runEnd) {
    TStyleRefPair pair;
    // runEnd receives the end of the style run that holds the offset, which is how callers step
    // from run to run.
    runEnd = text.GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
}

void RescriptElementText(TTextElement* element, int sameScript) {
    TText* text = element->GetText();
    if (text == nullptr)
        return;
    // Characters are rescripted before fonts are remapped; the element's character set is then set
    // to the current one, and its styles are told they changed.
    RescriptText(text, sameScript);
    RemapFonts(text);
    element->SetCharset(GetCurrentCharset());
    element->StylesChanged();
}

// The texts an embedded manager shows: its text element's, or its table's cells' and caption's.
void RescriptEmbedded(THTMLElement* element, int sameScript) {
    auto* manager = dynamic_cast<TManagerElement*>(element);
    // Only a manager element has a subtree here; any other element has nothing to rescript.
    THTMLElement* managed = manager ? manager->GetSubTree() : nullptr;
    if (auto* text = dynamic_cast<TTextElement*>(managed)) {
        RescriptElementText(text, sameScript);
        return;
    }
    auto* table = dynamic_cast<MTableGrid*>(managed);
    if (table == nullptr)
        return;
    // A spanning cell stands at several grid positions; its text is rescripted once.
    std::set<TTextElement*> texts;
    for (int32_t row = 0; row < table->GetRowCount(); ++row)
        for (int32_t column = 0; column < table->GetColumnCount(); ++column)
            if (auto* cell = dynamic_cast<TTextElement*>(table->GetCellText(row, column)))
                texts.insert(cell);
    if (auto* caption = dynamic_cast<TTextElement*>(table->GetCaptionText()))
        texts.insert(caption);
    for (TTextElement* text : texts)
        RescriptElementText(text, sameScript);
}

}  // namespace

void RescriptText(TText* text, int sameScript) {
    if (text == nullptr || !text->IsClass(5))
        return;
    bool doubleByte = IsDoubleByteScript();
    unsigned short embedding = text->GetEmbeddingChar();
    // Walking backward means a deletion never shifts a position that is still to be visited.
    for (long i = text->GetLength() - 2; i >= 0; --i) {
        unsigned short c = text->GetChar(i);
        // Embedded elements are followed even when sameScript is set, so their fonts and character
        // sets are still updated.
        if (c == embedding && embedding != 0 && text->IsEmbeddingAt(i)) {
            TElementMark* mark = text->GetMarkAt(i);
            if (mark && mark->GetElement())
                RescriptEmbedded(mark->GetElement(), sameScript);
            continue;
        }
        if (sameScript)
            continue;
        if (c > 255 && !doubleByte)
            text->ReplaceWithChar(kNoBreakSpace, i, i + 1);
        else if (c >= 128 && c <= 255 && doubleByte)
            text->DeleteRange(i, i + 1);
    }
}

void RescriptTextElement(TTextElement* element) { RescriptElementText(element, 0); }

void RescriptInserted(THTMLElement* element, int32_t charset) {
    if (element == nullptr)
        return;
    // The whole element is rescripted under the given character set.
    TCharsetSetter setter(charset);
    if (auto* text = dynamic_cast<TTextElement*>(element))
        RescriptTextElement(text);
    else
        RescriptEmbedded(element, 0);
}

void SyncCharsetToFocus(THTMLElement* focused, int flag) {
    auto* text = dynamic_cast<TTextElement*>(focused);
    if (text == nullptr || text->GetCharset() == kNoCharset)
        return;
    TElementKind kind = text->GetKind();
    // Body, cell, hsrc and text elements always set the current character set; other kinds set it
    // only when flag is nonzero.
    bool always = kind == ElementKind("body") || kind == ElementKind("cell") || kind == ElementKind("hsrc") ||
                  kind == ElementKind("text");
    if (always || flag)
        SetCurrentCharset(text->GetCharset());
}

void RemapFonts(TText* text) {
    if (text == nullptr || !text->IsClass(5))
        return;
    if (!text->IsClass(6)) {
        RemapPlainFont(text);
        return;
    }
    long length = text->GetLength();
    // The loop advances one style run at a time, because StyleValuesAt sets end to the end of the
    // current run.
    for (long at = 0, end = 0; at < length; at = end) {
        TCharStyleValues values = StyleValuesAt(*text, at, end);
        int slot = SlotOf(values.fFamily);
        // A run in slot 7 is moved to the current script's slot-5 font.
        if (slot == 7)
            slot = 5;
        // Runs in slots 1, 4 and 8, and runs whose family is not a script id, keep their font.
        if (slot != 2 && slot != 3 && slot != 5 && slot != 6)
            continue;
        int16_t id = CurrentSlotID(slot);
        TFont* font = values.GetFont();
        // The size and face of the run's existing font are kept; only the family id changes.
        if (id != values.fFamily && font)
            text->SetFontID(id, GetFont(id, font->GetPointSize(), font->GetFace()), at, end);
    }
}

void RemapPlainFont(TText* text) {
    if (text == nullptr || text->GetClassID() != 5)
        return;
    long end = 0;
    // A plain text has one style, so the style at offset 0 stands for the whole text.
    TCharStyleValues values = StyleValuesAt(*text, 0, end);
    TFont* font = values.GetFont();
    int slot = SlotOf(values.fFamily);
    if (font == nullptr || slot == 0 || slot == 1 || slot == 3 || slot == 4)
        return;
    int16_t id = CurrentSlotID(slot);
    int16_t size = font->GetPointSize();
    // Slot 5 moves between 10 points and 12 points: 10 becomes 12 when the new id is the Japanese
    // fixed font (-13), and 12 becomes 10 for any other id.
    if (slot == 5) {
        if (id == kJapaneseFixedFontID && size == 10)
            size = 12;
        else if (id != kJapaneseFixedFontID && size == 12)
            size = 10;
    }
    if (id != values.fFamily)
        text->SetFontID(id, GetFont(id, size, font->GetFace()), 0, text->GetLength() - 1);
}
