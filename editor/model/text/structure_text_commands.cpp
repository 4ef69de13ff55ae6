/*
 * Runs style commands on a structured text and makes character changes follow paragraph kinds.
 * DoStyleCommand picks the change object out of a command attribute, applies it to the text, and
 * then passes the command to every embedded element lying wholly inside the range.
 * ApplyCharStyleChange and GetCharStyleInfo both work stretch by stretch through
 * ForEachKindStretch, so sizes and families are measured from, and set against, the base font of
 * each stretch's paragraph kind.
 */
#include <algorithm>

#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute.h"
#include "editor/model/text/para_style.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/style_change.h"

namespace {

// Paragraph command codes.
constexpr int32_t kIndentCommand = (1010 << 16) | 1;
constexpr int32_t kOutdentCommand = (1010 << 16) | 2;

// Style command ids.

bool IsHeading(int32_t kind) { return kind >= kHeading1Kind && kind <= kHeading1Kind + 5; }

// The double-byte script a font draws, 0 for a single-byte one.
int16_t DoubleByteScript(const TFont* font) {
    int16_t script = font ? font->GetScript() : 0;
    return IsDoubleByteScript(script) ? script : 0;
}

// Answers null unless the command holds an object and that object is of classID, so a command
// whose object is of another class does nothing.
template <class Change>
const Change* ChangeOf(const TAttribute* command, long classID) {
    if (command->GetKind() != kObjectKind)
        return nullptr;
    TObject* object = command->GetObject();
    return object && object->IsClass(classID) ? static_cast<const Change*>(object) : nullptr;
}

}  // namespace

// Heading sizes count from 9 minus the kind and do not follow the flow's base size; every other
// kind counts from fBaseSize.
int TStructureText::BaseHTMLSize(int32_t kind) const { return IsHeading(kind) ? 9 - kind : fBaseSize; }

void TStructureText::ForEachKindStretch(long start, long end,
                                        const std::function<void(long, long, int32_t)>& f) const {
    for (long at = start;;) {
        int kind = 0;
        // Each stretch ends where the paragraph kind changes or at end. A caret gets one call with
        // an empty stretch, and the loop also stops if a stretch makes no progress.
        long stretchEnd = std::min(GetParaKindRun(at, kind), end);
        f(at, std::max(stretchEnd, at), kind);
        if (stretchEnd >= end || stretchEnd <= at)
            return;
        at = stretchEnd;
    }
}

void TStructureText::GetCharStyleInfo(long start, long end, TCharStyleInfo& info) const {
    // The base class fills the info first; only the relative size and the mixed flag are then
    // reworked against the paragraph kind's base size, with a missing font counting as 12 points.
    TStyledText::GetCharStyleInfo(start, end, info);
    auto relative = [&](const TStyleRefPair& pair, long at) {
        TFont* font = static_cast<TCharStyle*>(pair.GetStyleObject())->GetFont();
        return PointsToHTMLSize(font ? font->GetPointSize() : 12) - BaseHTMLSize(GetParaKindAt(at));
    };
    TStyleRefPair pair;
    if (start >= end) {
        long offset = -1;
        // At a caret, the pending typing style is used only when it belongs to this very offset;
        // otherwise the caret style is used.
        if (!GetStyleToUse(pair, offset) || offset != start)
            GetCaretStyle(start, pair);
        info.relativeSize = relative(pair, start);
        return;
    }
    // Steps one character run at a time, at least one character; mixedSizes is set once any run's
    // relative size differs from the first one's.
    for (long at = start; at < end; at += std::max(GetCharRuns()->RemainingAt(at), 1L)) {
        GetCharStyleAt(at, pair);
        int size = relative(pair, at);
        if (at == start)
            info.relativeSize = size;
        else if (size != info.relativeSize)
            info.mixedSizes = 1;
    }
}

void TStructureText::ApplyCharStyleChange(int32_t kind, long start, long end, const TFontSpec& spec,
                                          const TAttributeChange* change) {
    // Only clearing bits or colour, relative sizes and family changes depend on paragraph kind;
    // every other change passes straight to the base class.
    bool clearing = (kind & (kStyleBitsChange | kColorChange)) && spec.fMode == kClearMode;
    if (!clearing && !(kind & (kRelativeSizeChange | kFamilyChange))) {
        TStyledText::ApplyCharStyleChange(kind, start, end, spec, change);
        return;
    }
    end = std::min(end, GetLength() - 1);
    ForEachKindStretch(start, end, [&](long s, long e, int32_t paraKind) {
        TFontSpec stretch = spec;
        int32_t stretchKind = kind;
        // Clearing bold in a heading or italic in an address does not fight the kind.
        stretch.fBits &= ~OwnBitOfKind(paraKind);
        int16_t family = 0;
        TFont* base = nullptr;
        GetBaseFontForKind(paraKind, fBaseSize, family, base);
        // A relative size becomes an absolute size taken from the stretch's base font, with 12
        // points when there is none.
        if (kind & kRelativeSizeChange) {
            stretchKind = (kind & ~kRelativeSizeChange) | kSizeChange;
            stretch.fMode = kSetMode;
            stretch.fSize = AdjustPoints(base ? base->GetPointSize() : 12, spec.fSize);
        }
        // Monospaced bits, or a family change to family 0, take the kind's base family instead.
        if ((stretch.fBits & kMonospacedStyles) || ((kind & kFamilyChange) && spec.fFamily == 0))
            stretch.fFamily = family;
        else if (!(kind & kFamilyChange))
            stretch.fFamily = GetFontManager()->GetDefaultFamily();
        TStyledText::ApplyCharStyleChange(stretchKind, s, e, stretch, change);
    });
}

void TStructureText::ApplyRomanFamily(const TCharStyleChange& change, long start, long end) {
    // Alternates stretches of characters below 128, which take the change, with stretches of the
    // rest, which are skipped. For example, two ASCII letters, one CJK character and one ASCII
    // letter get the change on 0..2 and 3..4.
    for (long at = start; at < end;) {
        long stop = at;
        while (stop < end && GetChar(stop) < 128)
            ++stop;
        if (stop > at)
            change.ApplyTo(*this, at, stop);
        while (stop < end && GetChar(stop) >= 128)
            ++stop;
        at = stop;
    }
}

void TStructureText::DoStyleCommand(const TAttribute* command, long& start, long& end, TUndoList* undo) {
    // A null command or a reversed range changes nothing, and no element is visited.
    if (command == nullptr || start > end)
        return;
    switch (command->GetID()) {
    case kCharCommand:
        if (const TCharStyleChange* change = ChangeOf<TCharStyleChange>(command, 14)) {
            bool roman = false;
            // The family comes from the face name in the change's bundle, or from the spec when
            // that name gives no family. When its 12-point font draws a different double-byte
            // script from the font at start, only the characters below 128 take it.
            if ((change->fKind & kFamilyChange) && start < end) {
                int16_t family = FamilyOfFaceName(change->GetAttributeChange().fBundle);
                family = NormalizeFamily(family >= 0 ? family : change->fSpec.fFamily);
                TFont* font = ::GetFont(family, 12, 0);
                roman = DoubleByteScript(font) != DoubleByteScript(GetCharStyle(start)->GetFont());
            }
            if (roman)
                ApplyRomanFamily(*change, start, end);
            else
                change->ApplyTo(*this, start, end);
        }
        break;
    case kParaCommand:
        if (const TParaStyleChange* change = ChangeOf<TParaStyleChange>(command, 15)) {
            if (change->fCommand == kIndentCommand)
                Indent(start, end);
            else if (change->fCommand == kOutdentCommand)
                Outdent(start, end);
            else
                ApplyParaFormat(start, end, change->fMask, change->fValues, nullptr);
        }
        break;
    case kBaseFontCommand:
        if (const TBaseFontChange* change = ChangeOf<TBaseFontChange>(command, 16)) {
            SetBaseSize(change->fSize);
            // The range becomes the whole text without its terminator, so every embedded element
            // takes the new base size.
            start = 0;
            end = GetLength() - 1;
        }
        break;
    default: break;
    }
    // Only marks of class 11 whose whole span lies inside start..end take the command; their undo
    // records go to undo.
    for (TMark* mark : GetMarkList()->Marks())
        if (mark->IsClass(11) && mark->fPosition >= start && mark->fPosition + mark->fLength <= end)
            static_cast<TElementMark*>(mark)->ApplyStyleChange(command, undo);
}
