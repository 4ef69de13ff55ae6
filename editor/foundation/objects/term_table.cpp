/*
 * Each term is held twice: by identifier in an array, and by name in a list that AddTerm leaves
 * unsorted and Lookup sorts once before its next binary search.
 */
#include "editor/foundation/objects/term_table.h"

#include <cstring>
#include <memory>

#include "editor/foundation/text/string_utils.h"

TTerm::TTerm(const char* name, int id) : fName(SStringUtils::strdup(name ? name : "", 0)), fID(id) {}

TTerm::~TTerm() { delete[] fName; }

int TTerm::Compare(const TObject* other) const {
    // The other object must be a TTerm.
    return strcmp(fName, static_cast<const TTerm*>(other)->fName);
}

TTermTable::TTermTable(int capacity)
    : fNextID(0), fByID(capacity ? capacity : 16, 0, 0), fByName(capacity ? capacity : 1), fSorted(1) {}

TTermTable::~TTermTable() = default;

int TTermTable::AddTerm(const char* name, int id) {
    std::unique_ptr<TTerm> term(new TTerm(name, id));
    fByID.AtPut(term.get(), id);  // throws for a negative id, before the list takes the term
    fByName.AddLast(term.release());
    // fNextID advances only when identifiers arrive in order from it.
    if (id == fNextID) fNextID++;
    fSorted = 0;
    return id;
}

int TTermTable::Lookup(const char* name, int* id) {
    // Sorting waits for a lookup, so a run of AddTerm calls costs one sort.
    if (!fSorted) {
        fByName.Sort();
        fSorted = 1;
    }
    TTerm* term = name ? fByName.Find(name) : nullptr;
    *id = term ? term->GetID() : 0;
    return term != nullptr;
}

const char* TTermTable::GetName(int id) {
    TTerm* term = static_cast<TTerm*>(fByID.At(id));
    return term ? term->GetName() : nullptr;
}

// The base is built non-owning, so this FreeAll alone deletes the terms.
TTermTable::TTermList::~TTermList() { FreeAll(); }

TTerm* TTermTable::TTermList::Find(const char* name) {
    MoveGap(unsigned(GetCount()));
    int lo = 0, hi = GetCount() - 1;
    while (hi >= lo) {
        int mid = (lo + hi) / 2;
        TTerm* term = static_cast<TTerm*>(ElementAt(mid));
        if (!term) return nullptr;
        int order = strcmp(name, term->GetName());
        if (order == 0) return term;
        if (order < 0) {
            // At mid 0, the name sorts before every term.
            if (mid == 0) return nullptr;
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}
