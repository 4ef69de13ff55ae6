/*
 * Keeps the extra markup as two parallel vectors, keys and texts, searched from the front; Add
 * joins text under a key that is already there, and Write emits nothing when the key is absent or
 * its text is empty.
 */
#include "editor/structures/tables/table_extra_html.h"

#include "editor/model/html/html_writer.h"

const std::string* TTableExtraHTML::Find(int32_t key) const {
    for (size_t i = 0; i < fKeys.size(); ++i)
        if (fKeys[i] == key)
            return &fTexts[i];
    return nullptr;
}

// Appending rather than replacing keeps several pieces found at one place in the order they were
// added.
void TTableExtraHTML::Add(int32_t key, const std::string& text) {
    for (size_t i = 0; i < fKeys.size(); ++i)
        if (fKeys[i] == key) {
            fTexts[i] += text;
            return;
        }
    fKeys.push_back(key);
    fTexts.push_back(text);
}

void TTableExtraHTML::Write(int32_t key, int newLine, THTMLWriter& writer) const {
    const std::string* text = Find(key);
    if (!text || text->empty())
        return;
    writer.Write(text->data(), int32_t(text->size()), 0);
    if (newLine)
        writer.NewLine();
}
