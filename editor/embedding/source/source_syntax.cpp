/*
 * Keeps one colour slot for each character of HTML source and colours it again piece by piece.
 * SetText, Insert and Delete change the text and the slot array in step, then call ColourSyntax.
 * ColourSyntax takes the state at the change from StateAt, paints text, tag and comment stretches
 * in turn, and stops at the first boundary past the change where the colours already agree.
 * GetRuns merges equal neighbouring slots into runs, and FindSelectionMarkers scans those runs for
 * the writer's marker comments.
 */
#include "editor/embedding/source/source_syntax.h"

#include <algorithm>

namespace {

bool IsSourceBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void TSourceSyntax::SetText(const std::string& text) {
    fText = text;
    fSlots.assign(fText.size(), kSourceTextSlot);
    ColourSyntax(0, fText.size());
}

void TSourceSyntax::Insert(size_t position, const std::string& text) {
    position = std::min(position, fText.size());
    // New characters borrow the slot before them, so StateAt can read the state from them; at the
    // front of the text they start as text.
    const uint8_t slot = position > 0 ? fSlots[position - 1] : uint8_t(kSourceTextSlot);
    fText.insert(position, text);
    fSlots.insert(fSlots.begin() + static_cast<std::ptrdiff_t>(position), text.size(), slot);
    ColourSyntax(position, position + text.size());
}

void TSourceSyntax::Delete(size_t start, size_t end) {
    end = std::min(end, fText.size());
    if (start >= end)
        return;
    fText.erase(start, end - start);
    fSlots.erase(fSlots.begin() + static_cast<std::ptrdiff_t>(start), fSlots.begin() + static_cast<std::ptrdiff_t>(end));
    // An empty range at start still colours from there, because joining the two sides can change
    // what follows.
    ColourSyntax(start, start);
}

bool TSourceSyntax::OpensComment(size_t position) const {
    size_t at = position + 1;
    if (at >= fText.size() || fText[at] != '!')
        return false;
    for (++at; at < fText.size() && IsSourceBlank(fText[at]); ++at) {
    }
    return at + 1 < fText.size() && fText[at] == '-' && fText[at + 1] == '-';
}

TSourceSyntax::EState TSourceSyntax::StateAt(size_t& start) const {
    if (start == 0)
        return EState::kText;
    // A "<" one or three characters back may open a tag or comment that the change rewrote, as
    // when typing the last hyphen of "<!--", so scanning restarts at that "<".
    if (fText[start - 1] == '<') {
        start -= 1;
        return EState::kText;
    }
    if (start >= 3 && fText[start - 3] == '<') {
        start -= 3;
        return EState::kText;
    }
    const uint8_t slot = fSlots[start - 1];
    if (slot == kSourceTextSlot)
        return EState::kText;
    // A tag or comment that closed just before the change leaves the text outside it.
    const char before = fText[start - 1];
    if (slot == kSourceTagSlot)
        return before == '>' ? EState::kText : EState::kTag;
    // A comment slot on a ">" that follows "--" means the comment closed there.
    if (before == '>' && start >= 3 && fText[start - 2] == '-' && fText[start - 3] == '-')
        return EState::kText;
    return EState::kComment;
}

uint8_t TSourceSyntax::SlotAfter(size_t position) const {
    if (fText[position] != '<')
        return kSourceTextSlot;
    return OpensComment(position) ? kSourceCommentSlot : kSourceTagSlot;
}

bool TSourceSyntax::Paint(size_t start, size_t end, uint8_t slot) {
    bool changed = false;
    for (size_t at = start; at < end; ++at)
        if (fSlots[at] != slot) {
            fSlots[at] = slot;
            changed = true;
        }
    return changed;
}

// Each pass paints one stretch: text up to the next "<", a tag through its ">", or a comment
// through "-->". A tag or comment that never closes runs to the end of the text.
size_t TSourceSyntax::ColourSyntax(size_t start, size_t end) {
    start = std::min(start, fText.size());
    size_t at = start;
    EState state = StateAt(at);
    const size_t size = fText.size();
    while (at < size) {
        size_t stop;
        uint8_t slot;
        EState next = EState::kText;
        if (state == EState::kText) {
            stop = fText.find('<', at);
            if (stop == std::string::npos)
                stop = size;
            slot = kSourceTextSlot;
            if (stop < size)
                next = OpensComment(stop) ? EState::kComment : EState::kTag;
        } else if (state == EState::kTag) {
            stop = fText.find('>', at);
            stop = stop == std::string::npos ? size : stop + 1;
            slot = kSourceTagSlot;
        } else {
            // Only a ">" after two hyphens ends a comment; the opener's own hyphens count.
            stop = at;
            for (;;) {
                stop = fText.find('>', stop);
                if (stop == std::string::npos || (stop >= 2 && fText[stop - 1] == '-' && fText[stop - 2] == '-'))
                    break;
                ++stop;
            }
            stop = stop == std::string::npos ? size : stop + 1;
            slot = kSourceCommentSlot;
        }
        const bool changed = Paint(at, stop, slot);
        at = stop;
        state = next;
        // Past the change, the first boundary whose colours already agree ends the work.
        if (at >= end && !changed && (at >= size || fSlots[at] == SlotAfter(at)))
            break;
    }
    return at;
}

std::vector<TSourceColourRun> TSourceSyntax::GetRuns() const {
    std::vector<TSourceColourRun> runs;
    // For "a<b>c" the runs are {0,1,text}, {1,3,tag} and {4,1,text}.
    for (size_t at = 0; at < fSlots.size(); ++at) {
        if (!runs.empty() && runs.back().slot == fSlots[at])
            ++runs.back().length;
        else
            runs.push_back({at, 1, fSlots[at]});
    }
    return runs;
}

// The text is coloured first, so only markers that stand as comments of their own count. Each
// piece must equal a marker exactly, so "<!-- SELECTION -->" is not a marker.
TSourceRange FindSelectionMarkers(const std::string& text) {
    static const std::string kStart = "<!--SELECTION-->";
    static const std::string kEnd = "<!--/SELECTION-->";
    TSourceSyntax scan;
    scan.SetText(text);
    size_t start = std::string::npos;
    for (const TSourceColourRun& run : scan.GetRuns()) {
        if (run.slot != kSourceCommentSlot)
            continue;
        // Comments side by side share a run: each starts at a "<" right after a ">".
        size_t from = run.start;
        const size_t runEnd = run.start + run.length;
        while (from < runEnd) {
            size_t to = from + 1;
            // A piece ends before a "<" that follows a ">"; for example, "<!--a--><!--b-->" splits
            // at 8.
            while (to < runEnd && !(text[to] == '<' && text[to - 1] == '>'))
                ++to;
            const std::string tag = text.substr(from, to - from);
            if (start == std::string::npos && tag == kStart)
                start = to;
            else if (start != std::string::npos && tag == kEnd)
                return {start, from};
            from = to;
        }
    }
    if (start == std::string::npos)
        return {0, 0};
    return {start, start};
}
