/*
 * Reads a MAP block into a page image map and joins images to maps by name. TMapContext owns the
 * map it is opened with. AREA tags become areas, while comments, NOEDIT blocks and any other tag
 * become verbatim children. Flush hands the map to the file context's TImageMapBinder, which owns
 * it from then on. The binder pairs each map with an image whose USEMAP names it, whichever of the
 * two came first in the page. After Finish it keeps only the maps no image took, for
 * WriteUnusedMaps.
 */
#include "editor/model/contexts/map_context.h"

#include <cstring>
#include <string>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/file_context.h"
#include "editor/model/contexts/image_map_maker.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"

namespace {

// The numbers of a COORDS text: runs of "-0123456789", read like atol, between other characters.
std::vector<int32_t> NumbersOf(const char* text) {
    // Runs are split on any character outside the set, and atol reads each run. So "10, 20,30"
    // gives 10, 20 and 30, while a run such as "5-3" reads as 5 because atol stops at the inner
    // minus.
    std::vector<int32_t> numbers;
    for (const char* p = text; *p;) {
        if (!strchr("-0123456789", *p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (*p && strchr("-0123456789", *p))
            ++p;
        numbers.push_back(int32_t(atol(std::string(start, p).c_str())));
    }
    return numbers;
}

// A rectangle needs 4 numbers, a circle 3, and a polygon an even count of at least 2, so a polygon
// with 5 numbers fails. An unknown shape code never fits.
bool FitsShape(int32_t shape, size_t count) {
    switch (shape) {
    case kRectangleArea: return count == 4;
    case kCircleArea: return count == 3;
    case kPolygonArea: return count > 0 && count % 2 == 0;
    default: return false;
    }
}

std::vector<unsigned short> WideOf(const unsigned short* text) {
    std::vector<unsigned short> out;
    for (; text && *text; ++text)
        out.push_back(*text);
    return out;
}

}  // namespace

TMapContext::TMapContext(TBodyContext* body, TPageImageMap* map) : TSubContext(body, kMapTag), fMap(map) {}

TMapContext::~TMapContext() { delete fMap; }

void TMapContext::AddChild(TContext* child) {
    child->SetParent(this);
    fMap->AddContent(child);
}

void TMapContext::KeepTag(int isEnd) {
    TPageParser* parser = fBody->GetParser();
    std::string written;
    if (const char* tagText = parser->GetTagText()) {
        const char* attributes = parser->GetAttributeText();
        written = std::string(tagText) + (attributes ? attributes : "") + ">";
    } else {
        written = std::string(isEnd ? "</" : "<") + (parser->GetTagName() ? parser->GetTagName() : "") + ">";
    }
    auto* kept = new TStringContext(kPlainTextCode, written.c_str());
    kept->SetFlags(kVerbatimFlag);
    AddChild(kept);
}

void TMapContext::AddArea() {
    TPageParser* parser = fBody->GetParser();
    std::string written = std::string(parser->GetTagText() ? parser->GetTagText() : "<AREA") +
                          (parser->GetAttributeText() ? parser->GetAttributeText() : "") + ">";
    auto* bundle = new TAttributeBundle;
    parser->GetAttributes(bundle);
    TAttribute* shapeAttribute = bundle->GetAttribute(kAttrSHAPE);
    int32_t shape = shapeAttribute && shapeAttribute->GetKind() == kIntegerKind
                        ? int32_t(shapeAttribute->GetLong())
                        : kRectangleArea;
    TAttribute* coords = bundle->GetAttribute(kAttrCOORDS);
    std::vector<int32_t> numbers =
        coords && coords->IsText() ? NumbersOf(coords->GetText()) : std::vector<int32_t>();
    if (!FitsShape(shape, numbers.size())) {
        // An area that makes no shape is kept in the map as it was written.
        delete bundle;
        auto* kept = new TStringContext(kPlainTextCode, written.c_str());
        kept->SetFlags(kVerbatimFlag);
        AddChild(kept);
        return;
    }
    // From here on the bundle keeps only what the map does not take as fields: SHAPE, COORDS,
    // HREF, NOHREF and TARGET are taken out of it.
    bundle->RemoveAttribute(kAttrSHAPE);
    bundle->RemoveAttribute(kAttrCOORDS);
    TURLHandle link;
    if (TAttribute* href = bundle->GetAttribute(kAttrHREF)) {
        // An HREF already read as a URL is used as is, and a text one is resolved against the
        // parser's base URL. Any other kind leaves the link empty.
        if (href->GetKind() == kURLKind)
            link = href->GetURL();
        else if (href->IsText())
            link = TURLHandle(href->GetText(), parser->GetBaseURL().GetURL());
        bundle->RemoveAttribute(kAttrHREF);
    }
    bundle->RemoveAttribute(kAttrNOHREF);
    TAttribute* target = bundle->GetAttribute(kAttrTARGET);
    // A TARGET is detached and passed to the map only when it holds text. Otherwise it stays in
    // the bundle and no target is passed.
    if (target && target->IsText())
        target = bundle->Remove(target);
    else
        target = nullptr;
    if (!bundle->GetCount()) {
        delete bundle;
        bundle = nullptr;
    }
    fMap->AddArea(shape, numbers, link, target, bundle);
}

int TMapContext::StartTag(int16_t code) {
    TPageParser* parser = fBody->GetParser();
    switch (code) {
    case kAreaTag: AddArea(); break;
    case kCommentTag: {
        auto* comment = new TStringContext(kCommentTag, parser->GetCommentText());
        comment->SetFlags(kVerbatimFlag);
        AddChild(comment);
        break;
    }
    // The NOEDIT item becomes the parser's current context, so the text up to its end tag goes
    // into it. EndTag or Flush makes this context current again.
    case kNoEditTag:
        fNoEdit = new TStringContext(kNoEditTag, 0);
        fNoEdit->SetFlags(kVerbatimFlag);
        AddChild(fNoEdit);
        parser->SetCurrentContext(fNoEdit);
        fNoEdit->Begin();
        break;
    default:
        // A tag that cannot stand in a map stays with it as written.
        KeepTag(0);
        break;
    }
    return 1;
}

int TMapContext::EndTag(int16_t code) {
    if (code == kMapTag)
        return TContext::EndTag(code);
    if (code == kNoEditTag && fNoEdit) {
        fNoEdit->Flush();
        fNoEdit = nullptr;
        fBody->GetParser()->SetCurrentContext(this);
        return 1;
    }
    KeepTag(1);
    return 1;
}

TObject* TMapContext::Flush() {
    if (fNoEdit) {
        fNoEdit->Flush();
        fNoEdit = nullptr;
    }
    // A reader that set no binder still gets its map back when the page is written.
    TFileContext* file = fBody->GetFileContext();
    // A binder of any other kind is replaced too, since AddMap exists only on TImageMapBinder.
    auto* binder = dynamic_cast<TImageMapBinder*>(file->GetMapBinder());
    if (!binder) {
        binder = new TImageMapBinder;
        file->SetMapBinder(binder);
    }
    binder->AddMap(fMap);
    fMap = nullptr;
    return nullptr;
}

TImageMapBinder::~TImageMapBinder() = default;

void TImageMapBinder::Clear() {
    fMaps.clear();
    fWaiting.clear();
}

// With no image map maker nothing is given and the count stays as it was. Copy gets 0 for the
// first copy and 1 for later ones. given counts the copies handed out, and Finish reads it.
void TImageMapBinder::Give(TMapRecord& record, TGraphicElement* image) {
    TImageMapMaker* maker = TImageMapMaker::Get();
    if (!maker)
        return;
    maker->GiveMap(image, record.map->Copy(record.given == 0 ? 0 : 1));
    ++record.given;
}

void TImageMapBinder::AddMap(TPageImageMap* map) {
    TMapRecord record;
    record.map.reset(map);
    std::vector<unsigned short> name = WideOf(map->GetName());
    // Only the last image read that waits for this name takes it.
    for (size_t i = fWaiting.size(); i-- > 0;)
        if (fWaiting[i].name == name) {
            Give(record, fWaiting[i].image);
            fWaiting.erase(fWaiting.begin() + long(i));
            break;
        }
    // The record is kept even when no image waited, so a later image can still find it in
    // ImageMade.
    fMaps.push_back(std::move(record));
}

void TImageMapBinder::ImageMade(TGraphicElement* image, const TAttributeBundle* attributes) {
    TAttribute* usemap = attributes ? attributes->GetAttribute(kAttrUSEMAP) : nullptr;
    if (!usemap)
        return;
    // A leading '#' is dropped, so USEMAP="#nav" looks for a map named "nav". Names are compared
    // exactly, character by character.
    std::vector<unsigned short> name = WideOf(usemap->GetWideText());
    if (!name.empty() && name[0] == '#')
        name.erase(name.begin());
    // Maps are searched from the last added, so of two maps with the same name the later one is
    // given. An image with no map yet waits for AddMap.
    for (size_t i = fMaps.size(); i-- > 0;)
        if (WideOf(fMaps[i].map->GetName()) == name) {
            Give(fMaps[i], image);
            return;
        }
    fWaiting.push_back({image, name});
}

void TImageMapBinder::Finish() {
    // Maps given to an image are removed and deleted, leaving only unused ones. Images still
    // waiting are dropped without a map.
    std::erase_if(fMaps, [](const TMapRecord& record) { return record.given > 0; });
    fWaiting.clear();
}

void TImageMapBinder::WriteUnusedMaps(THTMLWriter& writer) {
    for (TMapRecord& record : fMaps)
        record.map->Write(writer);
    if (!fMaps.empty()) {
        writer.NewLine();
        writer.NewLine();
    }
}
