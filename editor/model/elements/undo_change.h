#pragma once
// The undo records of the style actions: an element that applies a style change keeps a record
// of what it changed in the action's list, and the action's undo restores them, last first.

#include <memory>
#include <vector>

class TUndoChange {
public:
    virtual ~TUndoChange() = default;
    // Puts back what the change replaced.
    virtual void Restore() = 0;
};

class TUndoList {
public:
    TUndoList() { fRecords.reserve(3); }
    // Takes the record.
    void Add(TUndoChange* record) { fRecords.emplace_back(record); }
    void RestoreAll() {
        for (auto it = fRecords.rbegin(); it != fRecords.rend(); ++it)
            (*it)->Restore();
    }
    size_t Count() const { return fRecords.size(); }
    // Deletes the records, last first.
    ~TUndoList() {
        while (!fRecords.empty())
            fRecords.pop_back();
    }

private:
    std::vector<std::unique_ptr<TUndoChange>> fRecords;
};
