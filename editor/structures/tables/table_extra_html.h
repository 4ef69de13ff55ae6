#pragma once
// TTableExtraHTML: the markup a table holds outside its cells (comments, tags the program does
// not know, stray text), kept as written under a key that says where it stood, so that the
// table writes it back in the same place.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/foundation/objects/collectible.h"

class THTMLWriter;

class TTableExtraHTML : public TCollectible {
public:
    TTableExtraHTML() = default;
    TTableExtraHTML(const TTableExtraHTML&) = default;
    ~TTableExtraHTML() override = default;

    // Text added under a key that holds text already is appended to it.
    void AddAtStart(const std::string& text) { Add(0, text); }
    void AddAtRow(int32_t row, int before, const std::string& text) { Add(RowKey(row, before), text); }
    void AddAtCell(int32_t row, int32_t column, int before, const std::string& text) {
        Add(CellKey(row, column, before), text);
    }

    void WriteAtStart(THTMLWriter& writer) const { Write(0, 0, writer); }
    void WriteBeforeRow(int32_t row, THTMLWriter& writer) const { Write(RowKey(row, 1), 1, writer); }
    void WriteAfterRow(int32_t row, THTMLWriter& writer) const { Write(RowKey(row, 0), 0, writer); }
    void WriteBeforeCell(int32_t row, int32_t column, THTMLWriter& writer) const {
        Write(CellKey(row, column, 1), 1, writer);
    }
    void WriteAfterCell(int32_t row, int32_t column, THTMLWriter& writer) const {
        Write(CellKey(row, column, 0), 0, writer);
    }
    // The text kept under a key, or null.
    const std::string* Find(int32_t key) const;
    bool IsEmpty() const { return fKeys.empty(); }

    static int32_t RowKey(int32_t row, int before) {
        int32_t key = int32_t(uint32_t(row + 1) << 16);
        return before ? -key : key;
    }
    static int32_t CellKey(int32_t row, int32_t column, int before) {
        int32_t key = int32_t(uint32_t(row + 1) << 16 | uint32_t(column + 1));
        return before ? -key : key;
    }

private:
    void Add(int32_t key, const std::string& text);
    // Keys written before something end with a line end when they hold text.
    void Write(int32_t key, int newLine, THTMLWriter& writer) const;

    std::vector<int32_t> fKeys;
    std::vector<std::string> fTexts;
};
