#pragma once
// TObject: root of the portable model classes. Containers call these operations without
// knowing the element's class.

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject();

    virtual long GetClassID() const;
    // True when id names this object's class or one of the classes it counts as.
    virtual int IsClass(long id) const;
    // Frees what the object owns but keeps the object.
    virtual void FreeAll();
    virtual TObject* Copy() const;
    // A new object equal to this one, owned by the caller; NULL when the class cannot be cloned.
    virtual TObject* Clone() const;
    virtual unsigned long Hash() const;
    virtual int IsEqual(const TObject* other) const;
    virtual int Compare(const TObject* other) const;
};
