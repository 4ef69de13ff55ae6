#include "editor/model/contexts/font_context.h"

#include "editor/model/contexts/body_context.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/text/text_builder.h"

TFontContext::TFontContext(TBodyContext* body, const TFontChange& change)
    : TSubContext(body, kFontTag), fChange(change) {}

void TFontContext::Begin() {
    TSubContext::Begin();
    fStyleMark = fBody->GetStyleTop();
    fBody->PushStyle();
    Apply(fChange);
    fChange.face = nullptr;
}

void TFontContext::Apply(const TFontChange& change) {
    TTextBuilder* builder = fBody->GetBuilder();
    if (!builder)
        return;
    if (change.kind & kFontSizeChange) {
        TFont* font = builder->GetCharValues().GetFont();
        int size = font ? PointsToHTMLSize(font->GetPointSize()) : fBody->GetCurrentFontSize();
        builder->SetPointSize(HTMLSizeToPoints(ClampHTMLSize(size + change.step)));
    }
    if (change.kind & kFontColorChange)
        builder->SetColor(change.colour);
    if ((change.kind & kFontFaceChange) && change.face)
        builder->SetLinkAttribute(change.face);
}

TObject* TFontContext::Flush() {
    fBody->PopStyle();
    return nullptr;
}
