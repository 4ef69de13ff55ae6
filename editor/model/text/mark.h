#pragma once
// Marks: ranges of a text (position and length) that stay on their characters while the text
// is edited, moved by five flags; TMarkList holds the marks of one text and adjusts them all
// after each edit.

#include <cstdint>
#include <vector>

#include "editor/foundation/drawing/geometry.h"
#include "editor/foundation/objects/object.h"

class TAttributeBundle;
class TIterator;
class TOrderedCollection;
class TOutputStream;

enum : int32_t {
    kMarkGrowLeft = 0x01,
    kMarkGrowRight = 0x02,
    kMarkFixedSize = 0x04,
    kMarkLocked = 0x08,
    kMarkKeep = 0x10,
    kMarkDeleted = 0x20,
};

class TMark : public TObject {
public:
    TMark(long position = 0, long length = 0, int32_t flags = 0) : fPosition(position), fLength(length), fFlags(flags) {}
    TMark(const TMark&) = default;

    TObject* Clone() const override { return new TMark(*this); }
    // By position, then by length.
    int Compare(const TObject* other) const override;
    virtual void Dump(TOutputStream& out) const;

    void SetFlag(int32_t bits, int on) { fFlags = on ? fFlags | bits : fFlags & ~bits; }
    int HasFlag(int32_t bits) const { return (fFlags & bits) != 0; }
    // Characters start .. start + count - 1 were removed.
    void AdjustForDeletion(long start, long count);
    // count characters were inserted at offset; grow lets the mark take them.
    void AdjustForInsertion(long offset, long count, int grow);
    // 1 with the number of shared characters when the range and the mark overlap.
    int GetOverlap(long start, long end, long& length) const;

    long fPosition;
    long fLength;
    int32_t fFlags;
};

// The mark of one laid-out line.
class TLineMark : public TMark {
public:
    TLineMark() = default;
    TLineMark(const TRect& r, long position, long length) : TMark(position, length, kMarkGrowLeft), fRect(r) {}

    TObject* Clone() const override { return new TMark(*this); }
    int IsEqual(const TObject* other) const override;
    void CopyFrom(const TLineMark& other);
    void Set(long position, long length, const TRect& r);

    TRect fRect;
};

// Where a list item begins while a text is written.
class TListMark : public TMark {
public:
    explicit TListMark(long position) : TMark(position, 0, kMarkGrowRight) {}

    int32_t fType = 0;
    int32_t fLevel = 0;
    // The list tag's attributes, from the text's paragraph bundle; null for none.
    const TAttributeBundle* fAttributes = nullptr;
};

class TMarkList {
public:
    // Without a collection, a non-owning array.
    explicit TMarkList(int owning, TOrderedCollection* collection = nullptr);
    virtual ~TMarkList();
    TMarkList(const TMarkList&) = delete;
    TMarkList& operator=(const TMarkList&) = delete;

    virtual void Dump(TOutputStream& out) const;

    void Add(TMark* mark);
    void Remove(TMark* mark);
    TMark* At(int index) const;
    int Count() const;
    // Owned by the caller.
    TIterator* NewIterator() const;
    void DeleteAll();
    void RemoveAll();
    // start .. end - 1 was replaced by count characters. An owning list deletes the marks the
    // edit deleted.
    void AdjustForEdit(long start, long end, long count, int grow);
    // Removes and deletes the empty marks at position (every position for -1) that are
    // neither fixed-size nor locked.
    void DeleteEmptyMarks(long position);
    TMark* FindAt(long position) const;
    TOrderedCollection* GetCollection() const { return fCollection; }
    // The marks in collection order.
    std::vector<TMark*> Marks() const;
    // Changes whenever the list gains, loses or moves marks.
    uint32_t GetVersion() const { return fVersion; }

private:
    TOrderedCollection* fCollection;
    int fOwning;
    uint32_t fVersion = 0;
};
