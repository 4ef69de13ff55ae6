#pragma once
// TAttributeBundle: the counted, ordered set of attributes that an element or a style run
// holds; TAttributeChange and ApplyAttributeChange, the changes made to bundles.

#include <cstdint>

#include "editor/foundation/objects/ref_counted.h"
#include "editor/model/html/attribute.h"

class TOutputStream;

// Its attribute part has kind 13 and the id it sits under inside another bundle. Ids need not
// be unique; operations by id act on the first attribute of that id.
class TAttributeBundle : public TAttribute, public MRefCounted {
public:
    TAttributeBundle();
    // A deep copy whose reference count is 0.
    TAttributeBundle(const TAttributeBundle& source);
    TAttributeBundle& operator=(const TAttributeBundle& source);
    ~TAttributeBundle() override;

    long GetClassID() const override;
    int IsClass(long id) const override;
    TObject* Clone() const override;

    int32_t GetCount() const { return fCount; }
    TAttribute* GetFirst() const { return fHead; }
    void RemoveAll();
    // NULL when there is none.
    TAttribute* GetAttribute(uint16_t id) const;
    TAttribute* GetAt(int32_t n) const;
    // Takes the attribute.
    void Append(TAttribute* attribute);
    // Unlinks that very attribute and hands it to the caller; NULL when it is not here.
    TAttribute* Remove(TAttribute* attribute);
    // Deletes the first attribute of the id.
    void RemoveAttribute(uint16_t id);
    // Replaces the value of the first attribute of a non-zero id, else appends; takes value.
    TAttribute* SetAttribute(uint16_t id, int32_t kind, intptr_t value);
    // Stores a copy of the source's value under its id.
    void SetAttribute(const TAttribute* source);
    void SetText(uint16_t id, const char* text, int mode);
    void SetWideText(uint16_t id, const unsigned short* text, int mode);
    // The same attributes, in any order.
    int IsSameAs(const TAttributeBundle* other) const;
    void Dump(TOutputStream* stream) const;

protected:
    void NoMoreReferences() override;

private:
    void CopyListFrom(const TAttributeBundle& source);

    int32_t fCount;
    TAttribute* fHead;
    // The last attribute, so that appending does not walk the list.
    TAttribute* fTail;
};

// Change kinds.
enum : int32_t { kNoChange = 0, kSetChange = 1, kRemoveChange = 2, kMergeChange = 3, kReplaceChange = 4,
                 kReplaceAllChange = 5 };

struct TAttributeChange {
    TAttributeChange(int32_t kind = kNoChange, TAttributeBundle* bundle = nullptr) : fKind(kind), fBundle(bundle) {}
    int32_t fKind;
    // Not owned.
    TAttributeBundle* fBundle;
};

// Applies a change to bundle (which may be NULL) and answers the resulting bundle: the same,
// a new one holding one reference, or NULL after the last reference was released. With
// copyOnWrite a shared bundle is cloned before it changes.
TAttributeBundle* ApplyAttributeChange(TAttributeBundle* bundle, const TAttributeChange& change, int copyOnWrite);
// Both NULL, or both without the id, or both holding it with the same value.
int HaveSameAttribute(const TAttributeBundle* a, const TAttributeBundle* b, uint16_t id);
