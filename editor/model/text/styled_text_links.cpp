/*
 * Rewrites and looks up link URLs held in the attribute bundles of a styled text's character runs.
 * Both ReplaceLinkURL overloads go through ReplaceLinks. ReplaceLinks walks the runs with
 * ChangeCharRuns and uses MovedURL to point links, and anchors inside the page, from a moved page
 * to its new one. FindLink and FindLinkText share FindRunWithLink, which scans runs from an offset
 * for the first whose href passes a predicate and reports that run's bounds. GetLinkAt reads the
 * href of the run that starts exactly at an offset.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/styled_text.h"

namespace {

// The URL an attribute of a moved page's link should hold, or null when it stays.
TURL* MovedURL(const TURLHandle& url, const TURLHandle& from, const TURLHandle& to) {
    if (url == from)
        return to.GetURL();
    // Otherwise only an anchor URL whose parent is from's URL moves, and only when both from and
    // to are of the 'html' type. An anchor named top becomes a new URL created from "#top" with
    // to's URL. With no anchor name the text is a bare "#".
    TURL* target = url.GetURL();
    if (from.GetType() != 'html' || to.GetType() != 'html' || target->GetType() != 'anch' ||
        target->GetParent() != from.GetURL())
        return nullptr;
    std::string anchor = "#";
    if (const char* name = url.GetAnchor().GetString())
        anchor += name;
    return TURL::CreateURL(anchor.c_str(), to.GetURL());
}

bool IsLinkURL(const TAttribute* attribute) {
    return attribute->GetKind() == kURLKind && attribute->GetURL().IsValid();
}

// Null reads as empty. Each byte goes through tolower as unsigned char, so bytes above 127 are
// never passed as negative values.
std::string Lowered(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Passing -1 as the run start retargets every run; the other overload changes only the run
// beginning at start.
void TStyledText::ReplaceLinkURL(const TURLHandle& from, const TURLHandle& to) { ReplaceLinks(from, to, -1); }

void TStyledText::ReplaceLinkURL(const TURLHandle& from, const TURLHandle& to, long start) {
    ReplaceLinks(from, to, start);
}

void TStyledText::ReplaceLinks(const TURLHandle& from, const TURLHandle& to, long only) {
    if (!from.IsValid() || !to.IsValid())
        return;
    ChangeCharRuns(0, GetLength(), [&](TStyleRefPair& pair, long start, long) {
        TAttributeBundle* bundle = pair.GetBundle();
        if (bundle == nullptr || (only >= 0 && start != only))
            return;
        // Bundles are shared with copies of the text and with undo: change a copy.
        TAttributeBundle* changed = nullptr;
        // index counts every attribute, link or not, so GetAt on the copy reaches the same
        // position as a. The copy is made only at the first moved link, so a run with none keeps
        // its original bundle.
        int index = 0;
        for (TAttribute* a = bundle->GetFirst(); a; a = a->GetNext(), ++index) {
            if (!IsLinkURL(a))
                continue;
            TURL* moved = MovedURL(a->GetURL(), from, to);
            if (moved == nullptr)
                continue;
            if (changed == nullptr)
                changed = new TAttributeBundle(*bundle);
            changed->GetAt(index)->SetValue(kURLKind, reinterpret_cast<intptr_t>(new TURLHandle(moved)));
        }
        if (changed)
            pair.fBundle = changed;
    });
}

int TStyledText::FindRunWithLink(long from, long& start, long& end,
                                 const std::function<bool(const TURLHandle&)>& match) const {
    TRunArrayIter runs(GetCharRuns());
    MRefCounted *value, *bundle;
    long runStart, runEnd;
    while (runs.Next(&value, &bundle, &runStart, &runEnd, nullptr)) {
        // A run that begins before from is skipped even when it reaches past from. Returns 1 with
        // start and end set on a match; otherwise it returns 0 and leaves both untouched.
        if (runStart < from || bundle == nullptr)
            continue;
        TAttribute* href = static_cast<TAttributeBundle*>(bundle)->GetAttribute(kAttrHREF);
        if (href && IsLinkURL(href) && match(href->GetURL())) {
            start = runStart;
            end = runEnd;
            return 1;
        }
    }
    return 0;
}

int TStyledText::FindLink(const TURLHandle& url, long from, long& start, long& end) const {
    return FindRunWithLink(from, start, end, [&](const TURLHandle& href) { return href == url; });
}

void TStyledText::GetLinkAt(TURLHandle& out, long offset) const {
    out = TURLHandle::kEmpty;
    MRefCounted* bundle = nullptr;
    long runStart = -1;
    GetCharRuns()->GetRunAt(offset, &bundle, &runStart, nullptr, nullptr, nullptr);
    // The href is read only when offset is the first character of its run; any other offset leaves
    // out empty. Unlike FindRunWithLink, this does not require the URL to be valid.
    TAttribute* href = bundle && runStart == offset
                           ? static_cast<TAttributeBundle*>(bundle)->GetAttribute(kAttrHREF)
                           : nullptr;
    if (href && href->GetKind() == kURLKind)
        out = href->GetURL();
}

int TStyledText::FindLinkText(int exact, const char* text, long from, long& start, long& end) const {
    // A run matches when its href equals text parsed as a URL, or when its string form contains
    // text as written. When exact is zero, a match ignoring case also counts.
    if (text == nullptr || std::strlen(text) >= TURL::kMaxURLText)
        return 0;
    TURLHandle wanted(text, nullptr);
    std::string lowered = Lowered(text);
    return FindRunWithLink(from, start, end, [&](const TURLHandle& href) {
        if (wanted.IsValid() && href == wanted)
            return true;
        const char* name = href.GetAsString();
        if (name && std::strstr(name, text))
            return true;
        return !exact && Lowered(name).find(lowered) != std::string::npos;
    });
}
