#include "editor/model/contexts/font_context.h"

#include "editor/model/contexts/body_context.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/text_builder.h"

namespace {

TAttribute* CloneOf(const TAttribute* attribute) {
    return attribute ? static_cast<TAttribute*>(attribute->Clone()) : nullptr;
}

// The family of the face's first name (up to a ","), the default family when none matches.
int16_t FamilyOfFace(const TAttribute* face) {
    const unsigned short* text = face->GetWideText();
    if (text == nullptr)
        return GetFontManager()->GetDefaultFamily();
    long n = 0;
    while (text[n] && text[n] != ',')
        ++n;
    std::vector<unsigned short> name(text, text + n);
    name.push_back(0);
    TFontFamily* family = GetFontManager()->FindFamily(name.data(), 1);
    return family ? family->GetID() : GetFontManager()->GetDefaultFamily();
}

bool EndsOnlyWhatIsOpen(int16_t code) { return code == kATag || (code >= kTableTag && code <= kTDTag); }

int CurrentHTMLSize(TTextBuilder* builder) {
    TFont* font = builder->GetCharValues().GetFont();
    return font ? PointsToHTMLSize(font->GetPointSize()) : 3;
}

}  // namespace

TChangeData::TChangeData(int16_t key, int32_t flags, int32_t delta, TColorEntry* previousColour,
                         const TAttribute* previousFace, int16_t previousFamily)
    : fKey(key), fFlags(flags), fDelta(delta), fPreviousColour(previousColour),
      fPreviousFace(CloneOf(previousFace)), fPreviousFamily(previousFamily) {}

TChangeData::TChangeData(const TChangeData& source)
    : fKey(source.fKey), fFlags(source.fFlags), fDelta(source.fDelta),
      fPreviousColour(source.fPreviousColour), fPreviousFace(CloneOf(source.fPreviousFace)),
      fPreviousFamily(source.fPreviousFamily), fMade(source.fMade) {
    fMade.face = CloneOf(source.fMade.face);
}

TChangeData::~TChangeData() {
    delete fPreviousFace;
    delete fMade.face;
}

bool TChangeData::IsSame(const TChangeData& other) const {
    if (fKey != other.fKey || fFlags != other.fFlags || fDelta != other.fDelta ||
        fPreviousColour != other.fPreviousColour || fPreviousFamily != other.fPreviousFamily)
        return false;
    if (!fPreviousFace || !other.fPreviousFace)
        return !fPreviousFace && !other.fPreviousFace;
    return fPreviousFace->IsEqual(other.fPreviousFace);
}

TFontContext::TFontContext(TBodyContext* body, const TFontChange& change)
    : TSubContext(body, kFontTag), fFirst(change) {}

TFontContext::~TFontContext() {
    for (auto it = fChanges.rbegin(); it != fChanges.rend(); ++it)
        delete *it;
}

void TFontContext::Begin() {
    TSubContext::Begin();
    fStyleMark = fBody->GetStyleTop();
    PushFontChange(fFirst);
    // The face belongs to the tag's bundle, which is gone once the tag is read.
    fFirst.face = nullptr;
}

void TFontContext::PushFontChange(const TFontChange& change) {
    TTextBuilder* builder = fBody->GetBuilder();
    if (!builder)
        return;
    int32_t delta = 0;
    if (change.kind & kFontSizeChange) {
        // The steps the size really moves, so that the end tag moves it back exactly.
        int from = CurrentHTMLSize(builder);
        int to = ClampHTMLSize(from + change.step);
        builder->SetPointSize(HTMLSizeToPoints(to));
        delta = to - from;
    }
    TColorEntry* colour = builder->GetCharValues().fColor;
    if (change.kind & kFontColorChange)
        builder->SetColor(change.colour);
    int16_t family = int16_t(builder->GetCharValues().fFamily);
    TAttributeBundle* link = builder->GetLinkBundle();
    const TAttribute* face = link ? link->GetAttribute(kAttrFACE) : nullptr;
    auto* data = new TChangeData(change.key, change.kind, delta, colour, face, family);
    data->fMade = change;
    data->fMade.face = CloneOf(change.face);
    fChanges.push_back(data);
    if (change.kind & kFontFaceChange) {
        if (change.face && !(builder->GetCharValues().fBits & kMonospacedStyles))
            builder->SetFontFamily(FamilyOfFace(change.face));
        if (change.face)
            builder->SetLinkAttribute(change.face);
        else
            builder->RemoveLinkAttribute(kAttrFACE);
    }
}

void TFontContext::Undo(const TChangeData& data) {
    TTextBuilder* builder = fBody->GetBuilder();
    if (!builder)
        return;
    if (data.fFlags & kFontSizeChange)
        builder->SetPointSize(HTMLSizeToPoints(CurrentHTMLSize(builder) - data.fDelta));
    if (data.fFlags & kFontColorChange)
        builder->SetColor(data.fPreviousColour);
    if (data.fFlags & kFontFaceChange) {
        if (data.fPreviousFace)
            builder->SetLinkAttribute(data.fPreviousFace);
        else
            builder->RemoveLinkAttribute(kAttrFACE);
        builder->SetFamily(data.fPreviousFamily, nullptr);
    }
}

int TFontContext::PopFontChange(int16_t key) {
    for (auto it = fChanges.rbegin(); it != fChanges.rend(); ++it) {
        if ((*it)->fKey != key)
            continue;
        TChangeData* data = *it;
        Undo(*data);
        fChanges.erase(std::next(it).base());
        delete data;
        return 1;
    }
    return 0;
}

void TFontContext::UndoAll() {
    while (!fChanges.empty()) {
        Undo(*fChanges.back());
        delete fChanges.back();
        fChanges.pop_back();
    }
}

TObject* TFontContext::Flush() {
    UndoAll();
    return nullptr;
}

int TFontContext::EndTag(int16_t code) {
    TContext* parent = fParent;
    bool fontTag = code == kBigTag || code == kSmallTag || code == kFontTag;
    // The end of a tag kept as written is kept too; other end tags are counted where they go.
    if (!IsClosing() && fontTag && fBody->EndsKeptTag(code))
        return 1;
    int16_t passOn = code;
    bool ends = IsClosing() != 0;
    if (ends) {
        passOn = 0;
    } else if (fontTag) {
        if (PopFontChange(code)) {
            if (!fChanges.empty())
                return 1;
            ends = true;
            passOn = 0;
        }
    } else if ((code < kCiteTag || code > kBaseFontTag) && code != kSelectionTag &&
               !(parent && code == parent->GetTag()) && !(EndsOnlyWhatIsOpen(code) && !FindEnclosing(code))) {
        // A block ends: the font changes end with it, before the block sees its end tag. The end
        // of a table part with no context open here is kept as written and ends nothing, as when
        // a link inside the font meets it; the end of an anchor (A NAME) ends nothing either.
        ends = true;
    }
    if (!ends && code >= kCiteTag && code <= kUTag && fBody->GetStyleTop() <= fStyleMark && fStyleMark > 0) {
        // The phrase began before this context: its end restores the style from before it,
        // under the changes made here, which stay open.
        std::vector<TChangeData*> open;
        open.swap(fChanges);
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            Undo(**it);
        int answer = parent ? parent->EndTag(code) : 1;
        fStyleMark = fBody->GetStyleTop();
        for (TChangeData* data : open) {
            PushFontChange(data->fMade);
            delete data;
        }
        return answer;
    }
    if (!ends)
        return parent ? parent->EndTag(code) : 1;
    delete Flush();
    TPageParser* parser = GetParser();
    if (!parser || parser->GetCurrentContext() != this)
        return parent ? parent->EndTag(code) : 1;
    // It ends as the body ends a context, and the tag goes on to what is current then.
    parser->SetCurrentContext(parent);
    delete this;
    return passOn && parent ? parent->EndTag(passOn) : 1;
}
