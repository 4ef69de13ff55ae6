#pragma once
// TAttribute: one typed HTML attribute value (an id of the attribute-name table, a kind and the
// value), and the rings of temporary texts that its text readings answer.

#include <cstdint>

#include "editor/foundation/objects/object.h"

class TOutputStream;
class TURLHandle;

// Value kinds. Kind 12 has no meaning: it reads like a kind without any reading.
enum : int32_t {
    kNoValueKind = 0,            // present without a value (NOSHADE)
    kTextKind = 1,               // 8-bit text, owned
    kBorrowedTextKind = 2,       // 8-bit text, never freed by the attribute
    kWideTextKind = 3,           // 16-bit text, owned
    kBorrowedWideTextKind = 4,   // 16-bit text, borrowed
    kBooleanKind = 5,            // 0 or 1
    kRelativeKind = 6,           // a number written with a sign
    kIntegerKind = 7,            // also the code of a keyword
    kPercentKind = 8,            // the number written before "%"
    kRealKind = 9,               // a 32-bit float
    kObjectKind = 10,            // a TObject, owned
    kURLKind = 11,               // a TURLHandle, owned; null is the empty URL
    kBundleKind = 13,            // the attribute is a TAttributeBundle
    kRemovalKind = 14            // removes the id, inside the bundle of a change
};

// Modes of SetText and SetWideText.
enum : int { kAdoptText = 0, kCopyText = 1, kBorrowText = 2 };

// Thrown by GetObject and GetURL of an attribute of another kind.
constexpr long kWrongAttributeKind = 2;

class TAttribute : public TObject {
public:
    // Takes value as it stands; the attribute owns it when the kind says so.
    explicit TAttribute(uint16_t id = 0, int32_t kind = kNoValueKind, intptr_t value = 0);
    TAttribute(const TAttribute& source);
    TAttribute& operator=(const TAttribute& source);
    ~TAttribute() override;

    long GetClassID() const override;
    int IsClass(long id) const override;
    // A new kind-0 attribute assigned from this one; owned by the caller.
    TObject* Clone() const override;
    int IsEqual(const TObject* other) const override;
    // Joins comma-separated lists item by item (kinds 0, 1 and 3 only); the result is owned
    // 16-bit text.
    virtual void Merge(const TAttribute* other);

    uint16_t GetID() const { return fID; }
    void SetID(uint16_t id) { fID = id; }
    int32_t GetKind() const { return fKind; }
    intptr_t GetValue() const { return fValue; }
    TAttribute* GetNext() const { return fNext; }

    // Frees an owned value; the kind becomes 0.
    void ClearValue();
    // Equal values; texts of either width compare exactly.
    int IsEqualValue(const TAttribute* other) const;
    // Equal ids and equal values.
    int IsSame(const TAttribute* other) const;
    int IsText() const { return fKind >= kTextKind && fKind <= kBorrowedWideTextKind; }
    void SetKind(int32_t kind) { fKind = kind; }
    // mode kCopyText stores a copy, kBorrowText the caller's text, any other mode adopts the
    // caller's new[] block.
    void SetText(const char* text, int mode);
    void SetWideText(const unsigned short* text, int mode);
    intptr_t SetValue(int32_t kind, intptr_t value);

    // The value as 8-bit text, never NULL and never freed by the caller. Stored 8-bit text lives
    // as long as the value; every other answer is a text temporary or a constant.
    const char* GetText() const;
    // The value as 16-bit text, under the same rule.
    const unsigned short* GetWideText() const;
    // The number at the start of a text of either width (like atol), or the stored number.
    long GetLong() const;
    long GetInteger() const { return GetLong(); }
    int IsTrue() const { return GetLong() != 0; }
    double GetReal() const;
    // Throw kWrongAttributeKind for another kind.
    TObject* GetObject() const;
    const TURLHandle& GetURL() const;
    void WriteValue(TOutputStream* stream) const;

    // Splits the text of an id-0 attribute (name, "=", value); both answers are new[] blocks
    // owned by the caller, or NULL.
    void SplitNameValue(char** name, char** value) const;
    void SplitWideNameValue(unsigned short** name, unsigned short** value) const;
    // The name and the value text, new[] blocks owned by the caller.
    void GetNameAndValue(char** name, char** value) const;
    void GetNameAndWideValue(unsigned short** name, unsigned short** value) const;

    // The bits of a float for a kind-9 value, and back.
    static intptr_t RealValue(float real);
    static float RealOf(intptr_t value);

protected:
    friend class TAttributeBundle;

    TAttribute* fNext;
    int32_t fKind;
    uint16_t fID;
    intptr_t fValue;
};

// The rings of text temporaries (32 slots per width). Storing a temporary frees the block that
// held the slot 32 temporaries of that width ago, so an answer stays valid until 32 further
// temporaries of its width are made. Each answers the block it was given.
const char* KeepTextTemporary(char* block);
const unsigned short* KeepWideTemporary(unsigned short* block);
// Frees every held temporary and empties both rings.
void EmptyTextTemporaries();
