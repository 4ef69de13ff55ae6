#include "editor/model/fonts/rescript.h"

#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/text.h"

namespace {

constexpr unsigned short kNoBreakSpace = 160;
constexpr int16_t kJapaneseFixedFontID = -13;

// The slot of a script font id (-2 to -39), 0 for any other id.
int SlotOf(int32_t id) {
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
    return ids[slot - 1]();
}

TCharStyleValues StyleValuesAt(const TText& text, long offset, long& runEnd) {
    TStyleRefPair pair;
    runEnd = text.GetCharStyleAt(offset, pair);
    return static_cast<TCharStyle*>(pair.GetStyleObject())->GetValues();
}

}  // namespace

void RescriptText(TText* text, int sameScript) {
    if (text == nullptr || !text->IsClass(5) || sameScript)
        return;
    bool doubleByte = IsDoubleByteScript();
    for (long i = text->GetLength() - 2; i >= 0; --i) {
        unsigned short c = text->GetChar(i);
        if (c > 255 && !doubleByte)
            text->ReplaceWithChar(kNoBreakSpace, i, i + 1);
        else if (c >= 128 && c <= 255 && doubleByte)
            text->DeleteRange(i, i + 1);
    }
}

void RemapFonts(TText* text) {
    if (text == nullptr || !text->IsClass(5))
        return;
    if (!text->IsClass(6)) {
        RemapPlainFont(text);
        return;
    }
    long length = text->GetLength();
    for (long at = 0, end = 0; at < length; at = end) {
        TCharStyleValues values = StyleValuesAt(*text, at, end);
        int slot = SlotOf(values.fFamily);
        if (slot == 7)
            slot = 5;
        if (slot != 2 && slot != 3 && slot != 5 && slot != 6)
            continue;
        int16_t id = CurrentSlotID(slot);
        TFont* font = values.GetFont();
        if (id != values.fFamily && font)
            text->SetFontID(id, GetFont(id, font->GetPointSize(), font->GetFace()), at, end);
    }
}

void RemapPlainFont(TText* text) {
    if (text == nullptr || text->GetClassID() != 5)
        return;
    long end = 0;
    TCharStyleValues values = StyleValuesAt(*text, 0, end);
    TFont* font = values.GetFont();
    int slot = SlotOf(values.fFamily);
    if (font == nullptr || slot == 0 || slot == 1 || slot == 3 || slot == 4)
        return;
    int16_t id = CurrentSlotID(slot);
    int16_t size = font->GetPointSize();
    if (slot == 5) {
        if (id == kJapaneseFixedFontID && size == 10)
            size = 12;
        else if (id != kJapaneseFixedFontID && size == 12)
            size = 10;
    }
    if (id != values.fFamily)
        text->SetFontID(id, GetFont(id, size, font->GetFace()), 0, text->GetLength() - 1);
}
