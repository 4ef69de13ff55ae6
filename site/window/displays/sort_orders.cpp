/*
 * Implements the column comparisons for sorting the site list displays; each returns -1, 0 or 1
 * and may set keepOrder. Several first keep anchors beside their pages through GroupAnchors, then
 * compare their own key. Most ties fall to CompareByName, reversed for the two count orders, and
 * CompareByName puts folders first through FoldersFirst. CompareTexts sorts empty texts last and
 * compares the rest case-insensitively, or by locale collation when the script code is Japanese.
 */
#include "site/window/displays/sort_orders.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "site/Kernel/site_url.h"
#include "site/window/displays/status_icons.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/component/vandrel_component.h"

namespace {

constexpr int kJapaneseScript = 1;

int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

TSiteURL* SiteOf(TURL* url) { return static_cast<TSiteURL*>(url); }

// A page and its anchors stay together: an anchor compares as its page, and a page comes before
// its own anchors in either direction. True when that decided the order.
bool GroupAnchors(TURL*& url1, TURL*& url2, int& keepOrder, int& result) {
    bool anchor1 = url1->GetType() == 'anch', anchor2 = url2->GetType() == 'anch';
    if ((!anchor1 && !anchor2) || SiteOf(url1)->GetSiteParent() == SiteOf(url2)->GetSiteParent())
        return false;
    TURL* page1 = anchor1 ? SiteOf(url1)->GetSiteParent() : url1;
    TURL* page2 = anchor2 ? SiteOf(url2)->GetSiteParent() : url2;
    // A null site parent leaves the URLs as they are, undecided.
    if (!page1 || !page2)
        return false;
    if (page1 != page2) {
        url1 = page1;
        url2 = page2;
        return false;
    }
    keepOrder = 1;
    result = anchor1 ? 1 : -1;
    return true;
}

bool FoldersFirst(TURL* url1, TURL* url2, int& result) {
    // Among files, folders come first, and among non-files, external folders come first. A file
    // against a non-file is left undecided here.
    bool file1 = url1->IsFile(0), file2 = url2->IsFile(0);
    if (file1 && file2) {
        bool folder1 = url1->GetType() == 'dir ', folder2 = url2->GetType() == 'dir ';
        if (folder1 != folder2) {
            result = folder1 ? -1 : 1;
            return true;
        }
    } else if (!file1 && !file2) {
        bool external1 = IsExternalFolder(url1), external2 = IsExternalFolder(url2);
        if (external1 != external2) {
            result = external1 ? -1 : 1;
            return true;
        }
    }
    return false;
}

std::string NameText(TURL* url, TURL* base) {
    std::string text;
    if (base)
        text = GetLabelPrefix(TURLHandle(url), base).GetString();
    return text + url->GetAsString(0);
}

int CompareTexts(const char* text1, const char* text2, TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    bool empty1 = !text1 || !*text1, empty2 = !text2 || !*text2;
    // A null or empty text sorts after any non-empty one; two empty texts tie and go to the name
    // order.
    if (empty1 != empty2)
        return empty1 ? 1 : -1;
    int result = empty1 ? 0
                 : GetScriptCode() == kJapaneseScript ? Sign(strcoll(text1, text2))
                                                      : Sign(strcasecmp(text1, text2));
    return result ? result : CompareByName(url1, url2, keepOrder, base);
}

std::string TitleText(TURL* url) {
    const char* title = url->GetTitle().GetString();
    return title ? title : "";
}

std::string AliasText(TURL* url) {
    TURL* alias = url->GetThisLocalAlias();
    return alias ? alias->GetAsString(1) : "-";
}

}  // namespace

long SizeInKilobytes(TURL* url) {
    if (url->GetType() == 'dir ' || !url->IsStatusOK(0))
        return -1;
    // Rounds up to whole kilobytes; for example, 1 byte gives 1 and 1025 bytes give 2. The size is
    // widened to 64 bits before 1023 is added.
    return long((uint64_t(url->GetFileSizeInBytes()) + 1023) / 1024);
}

int CompareByName(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    int result = 0;
    if (GroupAnchors(url1, url2, keepOrder, result) || FoldersFirst(url1, url2, result))
        return result;
    return Sign(strcoll(NameText(url1, base).c_str(), NameText(url2, base).c_str()));
}

int CompareBySize(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    int result = 0;
    if (GroupAnchors(url1, url2, keepOrder, result))
        return result;
    long size1 = SizeInKilobytes(url1), size2 = SizeInKilobytes(url2);
    if (size1 != size2)
        return size1 < size2 ? -1 : 1;
    return CompareByName(url1, url2, keepOrder, base);
}

int CompareByKind(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    bool file1 = url1->IsFile(0), file2 = url2->IsFile(0);
    // Whether a URL is a file decides first, with files ahead, before anchors are grouped.
    if (file1 != file2)
        return file1 ? -1 : 1;
    int result = 0;
    if (GroupAnchors(url1, url2, keepOrder, result) || FoldersFirst(url1, url2, result))
        return result;
    return CompareTexts(GetKindLabel(url1), GetKindLabel(url2), url1, url2, keepOrder, base);
}

int CompareByTitle(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    int result = 0;
    if (GroupAnchors(url1, url2, keepOrder, result))
        return result;
    return CompareTexts(TitleText(url1).c_str(), TitleText(url2).c_str(), url1, url2, keepOrder, base);
}

int CompareByDate(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    int32_t date1 = url1->GetModDate(), date2 = url2->GetModDate();
    // Dates compare as signed 32-bit values, and equal dates fall to the name order.
    if (date1 != date2)
        return date1 < date2 ? -1 : 1;
    return CompareByName(url1, url2, keepOrder, base);
}

int CompareByReferences(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    unsigned long refs1 = SiteOf(url1)->GetNumberOfRefs(0, 1), refs2 = SiteOf(url2)->GetNumberOfRefs(0, 1);
    // Larger counts come first, and ties take the reverse of the name order; CompareByLinks does
    // the same.
    if (refs1 != refs2)
        return refs1 > refs2 ? -1 : 1;
    return -CompareByName(url1, url2, keepOrder, base);
}

int CompareByLinks(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    unsigned long links1 = SiteOf(url1)->GetNumberOfLinks(), links2 = SiteOf(url2)->GetNumberOfLinks();
    if (links1 != links2)
        return links1 > links2 ? -1 : 1;
    return -CompareByName(url1, url2, keepOrder, base);
}

int CompareByPath(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    int result = 0;
    if (GroupAnchors(url1, url2, keepOrder, result))
        return result;
    std::string path1 = url1->GetAsFilename(1), path2 = url2->GetAsFilename(1);
    // Paths compare case-insensitively, with no name tie-break.
    return Sign(strcasecmp(path1.c_str(), path2.c_str()));
}

int CompareByStatus(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    // Statuses compare by their shown labels, not their codes, with no anchor grouping.
    return CompareTexts(GetRemoteStatusLabel(url1->GetRemoteStatus()), GetRemoteStatusLabel(url2->GetRemoteStatus()),
                        url1, url2, keepOrder, base);
}

int CompareByAlias(TURL* url1, TURL* url2, int& keepOrder, TURL* base) {
    return CompareTexts(AliasText(url1).c_str(), AliasText(url2).c_str(), url1, url2, keepOrder, base);
}
