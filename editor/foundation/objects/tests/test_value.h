#pragma once
// A small TObject for container tests: a named value that compares by its value, counts its
// FreeAll calls and reports its destruction.

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/objects/object.h"

class TValue : public TObject {
public:
    explicit TValue(int value, std::string name = "", std::vector<std::string>* deaths = nullptr)
        : fValue(value), fName(name.empty() ? std::to_string(value) : std::move(name)), fDeaths(deaths) {}
    ~TValue() override {
        if (fDeaths) fDeaths->push_back(fName + (fFreed ? "" : "(not freed)"));
    }
    void FreeAll() override { ++fFreed; }
    unsigned long Hash() const override { return static_cast<unsigned long>(fValue) * 2654435761u; }
    int IsEqual(const TObject* other) const override {
        const TValue* that = dynamic_cast<const TValue*>(other);
        return that && that->fValue == fValue;
    }
    int Compare(const TObject* other) const override {
        int theirs = static_cast<const TValue*>(other)->fValue;
        return fValue < theirs ? -1 : fValue > theirs ? 1 : 0;
    }

    int fValue;
    std::string fName;
    int fFreed = 0;

private:
    std::vector<std::string>* fDeaths;
};

// Owns the values handed to containers that do not own them.
class TValuePool {
public:
    TValue* Make(int value, std::string name = "") {
        fValues.push_back(std::make_unique<TValue>(value, std::move(name)));
        return fValues.back().get();
    }
    // One value per letter of names, valued by position.
    std::vector<TValue*> Letters(const std::string& names) {
        std::vector<TValue*> out;
        for (char c : names) out.push_back(Make(static_cast<int>(out.size()), std::string(1, c)));
        return out;
    }

private:
    std::vector<std::unique_ptr<TValue>> fValues;
};

inline std::string NameOf(TObject* obj) { return obj ? static_cast<TValue*>(obj)->fName : "-"; }
