#pragma once
// Names mapped to small identifiers given by the caller, and back: lookups by name are binary
// searches over the names in strcmp order, lookups by identifier index an array.

#include "editor/foundation/objects/object.h"
#include "editor/foundation/objects/object_array.h"
#include "editor/foundation/objects/object_list.h"

class TTerm : public TObject {
public:
    TTerm(const char* name, int id);
    ~TTerm() override;
    TTerm(const TTerm&) = delete;
    TTerm& operator=(const TTerm&) = delete;

    int Compare(const TObject* other) const override;

    const char* GetName() const { return fName; }
    int GetID() const { return fID; }

private:
    char* fName;
    int fID;
};

class TTermTable {
public:
    explicit TTermTable(int capacity);
    ~TTermTable();
    TTermTable(const TTermTable&) = delete;
    TTermTable& operator=(const TTermTable&) = delete;

    // Identifiers are small, non-negative and unique; answers id.
    int AddTerm(const char* name, int id);
    // Case-sensitive; *id = 0 and answer 0 when the name is unknown.
    int Lookup(const char* name, int* id);
    // NULL for an identifier without a term.
    const char* GetName(int id);

    // Owns its terms: they are deleted with the list.
    class TTermList : public TObjectList {
    public:
        explicit TTermList(int capacity) : TObjectList(capacity, 0) {}
        ~TTermList() override;
        // Binary search of a list in name order. The container's search stays callable beside it.
        TTerm* Find(const char* name);
        using TObjectList::Find;
    };

private:
    int fNextID;
    TObjectArray fByID;
    TTermList fByName;
    int fSorted;
};
