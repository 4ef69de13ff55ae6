#pragma once
// TFontContext: the text inside FONT, BIG and SMALL. Each tag's change is kept as a record of
// what it replaced, so that an end tag undoes its own change and no other: nested FONTs end one
// by one, and a BIG inside a FONT ends with its BIG.

#include <cstdint>
#include <vector>

#include "editor/model/contexts/sub_context.h"

class TAttribute;
class TColorEntry;

// Kinds of a font change, added together.
enum : int32_t { kFontSizeChange = 1, kFontColorChange = 2, kFontFaceChange = 4 };

struct TFontChange {
    // The tag that makes the change: BIG, SMALL or FONT.
    int16_t key = 19;
    int32_t kind = 0;
    // HTML size steps.
    int32_t step = 0;
    TColorEntry* colour = nullptr;
    // The FACE attribute (not owned).
    const TAttribute* face = nullptr;
};

// One change made, with what it replaced.
class TChangeData {
public:
    // previousFace: cloned (may be null).
    TChangeData(int16_t key, int32_t flags, int32_t delta, TColorEntry* previousColour,
                const TAttribute* previousFace, int16_t previousFamily);
    TChangeData(const TChangeData& source);
    TChangeData& operator=(const TChangeData&) = delete;
    ~TChangeData();

    // The same key, flags, delta and colour, and either no face on both with the same family or
    // the same face attribute with the same family.
    bool IsSame(const TChangeData& other) const;

    int16_t fKey;
    int32_t fFlags;
    int32_t fDelta;
    TColorEntry* fPreviousColour;
    TAttribute* fPreviousFace;
    int16_t fPreviousFamily;
    // The change as it was asked for, to be made again; its face is an owned clone.
    TFontChange fMade;
};

class TFontContext : public TSubContext {
public:
    TFontContext(TBodyContext* body, const TFontChange& change);
    // Gives a pending end tag to the parent.
    ~TFontContext() override;

    void Begin() override;
    // Undoes the changes still made.
    TObject* Flush() override;
    // The end of BIG, SMALL or FONT undoes that tag's last change and is taken while changes
    // remain; the last ends the context. Another end tag (a block's, not the one around this
    // context) undoes every change and ends the context before it reaches the parent. The end
    // of a phrase opened before this context gives the style back as it was before the phrase,
    // and the changes still open are made again on it.
    int EndTag(int16_t code) override;

    // Applies the change to the characters that follow and keeps a record of it.
    void PushFontChange(const TFontChange& change);
    // Undoes the last change of the key; answers 0 when there is none.
    int PopFontChange(int16_t key);

    const std::vector<TChangeData*>& GetChanges() const { return fChanges; }

private:
    void Undo(const TChangeData& data);
    // Undoes every change, last first, and deletes the records.
    void UndoAll();

    TFontChange fFirst;
    std::vector<TChangeData*> fChanges;
    int16_t fPendingTag = 0;
};
