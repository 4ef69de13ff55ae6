#pragma once
// The change records of the style actions: what a character, paragraph or base-font change
// sets, kept by the action for its undo and handed to the text as a style command.

#include <cstdint>

#include "editor/foundation/objects/object.h"
#include "editor/foundation/objects/ref_counted.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/para_style.h"

class TText;

// The ids of the attribute that carries a change record as a style command.
enum : uint16_t { kCharCommand = 1, kParaCommand = 2, kBaseFontCommand = 3 };

// A change of character style: the kind bits, the `TFontSpec` they read and the change
// of the link bundle. The maker sets the kind and the style bits.
class TCharStyleChange : public TObject {
public:
    TCharStyleChange() = default;
    TCharStyleChange(int32_t kind, const TFontSpec& spec) : fKind(kind), fSpec(spec) {}

    long GetClassID() const override { return 14; }
    TObject* Clone() const override { return new TCharStyleChange(*this); }

    // The bundle of the attribute change is held while the record lives.
    void SetAttributeChange(int32_t kind, TAttributeBundle* bundle);
    const TAttributeChange& GetAttributeChange() const { return fChange; }
    // The change over start .. end of text (its caret style when the range is empty).
    void ApplyTo(TText& text, long start, long end) const;
    // The change of one run's styles.
    void ApplyTo(TStyleRefPair& pair) const { ApplyCharChange(pair, fKind, fSpec); }

    int32_t fKind = 0;
    TFontSpec fSpec;

private:
    TAttributeChange fChange;
    TCountedRef fChangeBundle;
};

// A change of paragraph style: the mask of change codes, the command it came from and the
// values it supplies (tab stops included).
class TParaStyleChange : public TObject {
public:
    TParaStyleChange() = default;
    TParaStyleChange(int32_t mask, int32_t command) : fMask(mask), fCommand(command) {}

    long GetClassID() const override { return 15; }
    TObject* Clone() const override { return new TParaStyleChange(*this); }

    void ApplyTo(TStyleRefPair& pair) const { ApplyParaChange(pair, fMask, fValues, nullptr); }

    int32_t fMask = 0;
    int32_t fCommand = 0;
    TParaStyleValues fValues;
};

// A change of a flow's base font size, with the size it replaced for the undo.
class TBaseFontChange : public TObject {
public:
    TBaseFontChange() = default;
    TBaseFontChange(int32_t size, int32_t oldSize) : fSize(size), fOldSize(oldSize) {}

    long GetClassID() const override { return 16; }
    TObject* Clone() const override { return new TBaseFontChange(*this); }

    int32_t fSize = 0;
    int32_t fOldSize = 0;
};
