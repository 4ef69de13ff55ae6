#pragma once
// The records of a search over the element tree that managers read: the options' wrap-around
// word, the search position with its root and flags, and the matches that a search answers.
// Find and spelling fill in the rest.

#include <cstdint>

#include "editor/model/elements/selection_specifiers.h"

class THTMLElement;
class TManagerElement;

// What is looked for; find and spelling derive the patterns they search.
class TSearchPattern {
public:
    virtual ~TSearchPattern() = default;
};

class TSearchOptions {
public:
    virtual ~TSearchOptions() = default;

    // Non-zero: a search that reaches the end of its root starts again from the beginning.
    int32_t wrapAround = 0;
};

class TSearchPosition {
public:
    virtual ~TSearchPosition() = default;

    // The manager is the record's root element or any root manager.
    bool IsSearchRoot(TManagerElement* manager) const;

    THTMLElement* root = nullptr;
    // Set by the manager that wrapped the search around.
    int32_t wrapped = 0;
    int32_t stop = 0;
    int32_t noWrap = 0;
};

// A found range in a manager's sub-tree.
class TMatch {
public:
    TMatch(TManagerElement* inManager, const TRangeSpecifier& inRange) : manager(inManager), range(inRange) {}
    virtual ~TMatch() = default;

    TManagerElement* manager;
    TRangeSpecifier range;
};

// The range of a misspelled word.
class TSpellMatch : public TMatch {
public:
    using TMatch::TMatch;
};
