/*
 * Keeps a process-wide list of converter file extensions, each a heap copy owned by the list. From
 * resource texts and that list it builds the Open dialog's filter string, held in one heap buffer
 * that is replaced on each build. FreeTextConverters releases both, and ImportWithConverter
 * answers false for every input.
 */
#include "editor/foundation/services/text_converters.h"

#include <cstring>
#include <string>

#include "editor/foundation/objects/list.h"
#include "platform/win32/cstring.h"

namespace {

enum { kAllFilesText = 200, kPagesText = 201, kConvertedText = 121, kPagePatterns = 274 };

TList& Extensions() {
    static TList extensions(30);
    return extensions;
}

char* gFilter = nullptr;

std::string Text(unsigned id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
}

// Every extension followed by ";*.", the last of them ending in last instead.
std::string PatternList(const char* last) {
    std::string list;
    TList& extensions = Extensions();
    for (unsigned long i = 0; i < extensions.GetCount(); ++i) {
        list += static_cast<const char*>(extensions.GetAt(i));
        // With "doc" and "rtf", PatternList(")|*.") gives "doc;*.rtf)|*." and PatternList("|")
        // gives "doc;*.rtf|"; an empty list gives an empty string.
        list += i + 1 < extensions.GetCount() ? ";*." : last;
    }
    return list;
}

}  // namespace

void ScanTextConverters() { BuildConverterFilter(); }

void AddConverterExtension(const char* extension) {
    TList& extensions = Extensions();
    for (unsigned long i = 0; i < extensions.GetCount(); ++i) {
        // The comparison is exact and case-sensitive, so "DOC" and "doc" are both listed.
        if (strcmp(static_cast<const char*>(extensions.GetAt(i)), extension) == 0)
            return;
    }
    char* copy = new char[strlen(extension) + 1];
    strcpy(copy, extension);
    extensions.Append(copy);
}

unsigned long GetConverterExtensionCount() { return Extensions().GetCount(); }

const char* GetConverterExtension(unsigned long index) {
    return static_cast<const char*>(Extensions().GetAt(index));
}

void BuildConverterFilter() {
    std::string filter = Text(kPagesText) + Text(kPagePatterns);
    // The converted-documents pair is added only when some extension is listed; otherwise the
    // filter holds pages and all files.
    if (Extensions().GetCount())
        filter += Text(kConvertedText) + PatternList(")|*.") + PatternList("|");
    filter += Text(kAllFilesText) + "|";
    // The previous buffer is freed first; delete[] on the initial null does nothing.
    delete[] gFilter;
    gFilter = new char[filter.size() + 1];
    // Copies the terminating zero as well.
    memcpy(gFilter, filter.c_str(), filter.size() + 1);
}

const char* GetConverterFilter() { return gFilter; }

void FreeTextConverters() {
    TList& extensions = Extensions();
    while (extensions.GetCount())
        delete[] static_cast<char*>(extensions.RemoveAt(extensions.GetCount() - 1));
    delete[] gFilter;
    gFilter = nullptr;
}

bool ImportWithConverter(const char* source, const char* html, int& cancelled) { return false; }
