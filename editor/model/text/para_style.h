#pragma once
// Shared paragraph styles: the values a paragraph is laid out with (alignment, indents, spacing,
// tab stops, paragraph kind), the one TParaStyle of each combination, and their changes.

#include <cstdint>
#include <vector>

#include "editor/foundation/objects/ref_counted.h"

class TAttributeBundle;
class TOutputStream;
class TStyleRefPair;

// Paragraph change codes; each names a field of TParaStyleValues.
enum : int32_t {
    kAlignmentValue = 1,
    kLeftIndentValue = 2,
    kRightIndentValue = 4,
    kValue8 = 8,
    kPointSizeValue = 16,
    kSpaceBeforeValue = 32,
    kSpaceAfterValue = 64,
    kLeftTabValue = 128,
    kCentreTabValue = 256,
    kRightTabValue = 512,
    kDecimalTabValue = 1024,
    kTabListValue = 0x1000,
    kClearTabsValue = 8192,
    kFlag1Value = 0x4000,
    kFlag2Value = 0x8000,
    kParaKindValue = 0x10000,
    kListDataValue = 0x20000,
};

// Paragraph kinds: 3 to 8 are headings 1 to 6.
enum : int32_t { kParagraphKind = 0, kPreformattedKind = 1, kAddressKind = 2, kHeading1Kind = 3, kListItemKind = 9 };

enum : int32_t { kLeftAlign = 1, kRightAlign = 2, kCentreAlign = 4, kJustifyAlign = 8 };

// One space after a paragraph, one indent or list level.
constexpr int32_t kParagraphSpace = 19;
constexpr int32_t kIndentStep = 36;

struct TTabStop {
    int32_t kind;  // 0 left, 1 right, 2 centre, 3 decimal
    int16_t position;
    bool operator==(const TTabStop&) const = default;
};

// Tab stops sorted by position.
class TTabStops {
public:
    // A stop at an existing position only changes its kind.
    void SetStop(int16_t position, int32_t kind);
    void RemoveAt(int index);
    void MoveStop(int index, int16_t delta);
    void Clear() { fStops.clear(); }
    int Count() const { return static_cast<int>(fStops.size()); }
    const TTabStop& At(int index) const { return fStops[index]; }
    bool operator==(const TTabStops&) const = default;

private:
    std::vector<TTabStop> fStops;
};

class TParaStyleValues {
public:
    void SetValue(int32_t code, int32_t value);
    // -1 for a code it does not know.
    int32_t GetValue(int32_t code) const;
    // Copies from src each field whose code is in mask.
    void ApplyMask(int32_t mask, const TParaStyleValues& src);
    bool operator==(const TParaStyleValues&) const = default;

    int32_t fAlignment = kLeftAlign;
    int32_t fFlags = 0;
    int32_t fRightIndent = 0;
    int32_t fLeftIndent = 0;
    int32_t fValue8 = 0;
    int32_t fPointSize = 12;
    int32_t fSpaceBefore = 0;
    int32_t fSpaceAfter = 0;
    TTabStops fTabs;
    int32_t fKind = kParagraphKind;
};

class TParaStyle : public TRefCntObject {
public:
    explicit TParaStyle(const TParaStyleValues& values) : fValues(values) {}

    // Styles are shared and never change: the clone is the style itself.
    TObject* Clone() const override { return const_cast<TParaStyle*>(this); }

    static TParaStyle* Find(const TParaStyleValues& values);
    // Negative sizes and spaces become 0; kind 0.
    static TParaStyle* Find(int32_t alignment, int32_t rightIndent, int32_t leftIndent, int32_t value8,
                            int32_t pointSize, int32_t spaceBefore, int32_t spaceAfter, int32_t flags,
                            const TTabStops* tabs);
    static int CountListed();

    const TParaStyleValues& GetValues() const { return fValues; }
    int32_t GetKind() const { return fValues.fKind; }
    void Dump(TOutputStream& out) const;

protected:
    void NoMoreReferences() override;

private:
    TParaStyleValues fValues;
};

TParaStyle* GetDefaultParaStyle();
void FreeParaStyles();
// "  Para Style List:\n", each listed style, then "  ===\n".
void DumpParaStyles(TOutputStream& out);

// pair's style becomes the style of its values with the masked ones taken from values; with
// kListDataValue, bits 8 to 15 of the LISTDATA of from replace those of pair's bundle.
void ApplyParaChange(TStyleRefPair& pair, int32_t mask, const TParaStyleValues& values, TAttributeBundle* from);
// The LISTDATA of a bundle, 0 without.
int32_t GetListData(const TAttributeBundle* bundle);
// pair's bundle with LISTDATA set to value (removed for 0), copied first when shared.
void SetListData(TStyleRefPair& pair, int32_t value);
