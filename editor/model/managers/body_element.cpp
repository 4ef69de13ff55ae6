/*
 * Lays out a page's body text inside its margins and moves the BODY attributes between the
 * element's attribute bundle and the root manager's appearance. On Attach and ReadAttributes the
 * bundle's values go into the appearance. WriteAttributesToBundle goes the other way and leaves
 * out colours that equal the defaults in kBodyColors. Between Attach and Detach the element
 * listens to the appearance and repaints its window's visible area on kAppearanceChanged.
 */
#include "editor/model/managers/body_element.h"

#include <algorithm>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/services/preferences.h"
#include "editor/foundation/urls/url.h"
#include "editor/images/image_handle.h"
#include "editor/model/fonts/rescript.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/appearance_bundle.h"
#include "editor/model/managers/root_manager.h"
#include "editor/model/text/structure_text.h"

namespace {

// The colours carried between the BODY bundle and the appearance, and the defaults not written.
struct TBodyColor {
    uint16_t id;
    TRGBColor TAppearanceBundle::*field;
    // Reference to a shared colour constant; WriteAttributesToBundle removes the attribute when
    // the appearance's colour equals it.
    const TRGBColor& byDefault;
};

// The order of these entries matters when reading: ApplyBodyAttributes carries one working colour
// from entry to entry, so an unreadable value takes the colour of the entry read before it.
const TBodyColor kBodyColors[] = {
    {kAttrTEXT, &TAppearanceBundle::fTextColor, TRGBColor::kBlack},
    {kAttrBGCOLOR, &TAppearanceBundle::fBackgroundColor, TRGBColor::kSilver},
    {kAttrLINK, &TAppearanceBundle::fLinkColor, TRGBColor::kBlue},
    {kAttrALINK, &TAppearanceBundle::fActiveLinkColor, TRGBColor::kRed},
    {kAttrVLINK, &TAppearanceBundle::fVisitedLinkColor, TRGBColor::kPurple},
};

constexpr int32_t kDefaultBaseFont = 3;

// The image a BACKGROUND URL names: the URL's cached one, else read from an image file; none
// when it cannot be read.
TAbstractImageHandle* BackgroundImageOf(const TURLHandle& url) {
    TURL* target = url.GetURL();
    if (!url.IsValid() || !target)
        return nullptr;
    try {
        // The URL's cached handle is tried first; a file is loaded only when the handle's type is
        // 'img '.
        if (TAbstractImageHandle* cached = target->GetImageHandle())
            return cached;
        if (url.GetType() == 'img ')
            return target->LoadImage(target->GetMediaFormat());
    } catch (long) {}
    return nullptr;
}

}  // namespace

TBodyElement::TBodyElement() : TBodyElement(new TStructureText(3, 1000)) {}

TBodyElement::TBodyElement(TStructureText* text) : TEmbeddedTextElement(text) {
    SetCharset(TPreferences::GetDefaultCharset(0));
}

TBodyElement::TBodyElement(TStructureText* text, int32_t charset, int rescript) : TEmbeddedTextElement(text) {
    SetCharset(charset == 2 ? 4 : charset);
    if (rescript) {
        RescriptText(text, 0);
        RemapFonts(text);
    }
}

TBodyElement::TBodyElement(const TBodyElement& source)
    : TEmbeddedTextElement(source), MListener(), fHorizontalMargin(source.fHorizontalMargin),
      fVerticalMargin(source.fVerticalMargin), fFit(source.fFit) {
    // Only the margins and the fit are copied; the copy subscribes to an appearance only when it
    // is attached.
    SetCharset(TPreferences::GetDefaultCharset(0));
}

TAppearanceBundle* TBodyElement::GetAppearance() {
    TManagerElement* manager = GetManager();
    TManagerElement* root = manager ? manager->GetRootManager() : nullptr;
    return root ? static_cast<TRootManager*>(root)->GetAppearance() : nullptr;
}

TTextColors TBodyElement::GetTextColors() {
    if (TAppearanceBundle* appearance = GetAppearance())
        return TTextColors{appearance->fTextColor, appearance->fLinkColor};
    return TEmbeddedTextElement::GetTextColors();
}

void TBodyElement::SetHorizontalMargin(int32_t margin) {
    TRect frame = GetTextView().GetFrame();
    // The frame is moved, not resized, by the change in margin: going from 5 to 12 moves it 7 to
    // the right.
    frame.Offset(TPoint(margin - fHorizontalMargin, 0));
    GetTextView().SetFrame(frame);
    fHorizontalMargin = margin;
}

void TBodyElement::SetVerticalMargin(int32_t margin) {
    TRect frame = GetTextView().GetFrame();
    frame.Offset(TPoint(0, margin - fVerticalMargin));
    GetTextView().SetFrame(frame);
    fVerticalMargin = margin;
}

void TBodyElement::GetAvailableSize(TPoint& size) {
    TManagerElement* manager = GetManager();
    if (!manager) {
        size = TPoint(30000, 30000);
        return;
    }
    manager->GetAvailableSize(size);
    // With a manager offering 800 by 600 and margins of 5 and 1, the text gets 790 by 600 - 40 - 2
    // = 558.
    size.x -= 2 * fHorizontalMargin;
    size.y -= kRoomBelow + 2 * fVerticalMargin;
}

void TBodyElement::Attach() {
    TEmbeddedTextElement::Attach();
    if (TAppearanceBundle* appearance = GetAppearance()) {
        ApplyBodyAttributes(GetAttributeBundle(), appearance);
        appearance->AddListener(this);
    }
}

void TBodyElement::Detach() {
    if (TAppearanceBundle* appearance = GetAppearance())
        appearance->RemoveListener(this);
    TEmbeddedTextElement::Detach();
}

void TBodyElement::SetBounds(const TRect& rect) {
    THTMLElement::SetBounds(rect);
    TRect area = rect;
    // With rect (0,0,800,600) and margins 5 and 1, the area becomes (5,1,795,599), then bottom
    // 559, and right 295 when the body does not fit its text.
    area.Inset(TPoint(fHorizontalMargin, fVerticalMargin));
    area.bottom -= kRoomBelow;
    if (!fFit)
        area.right -= kRoomRight;
    GetTextView().SetFrame(area);
}

void TBodyElement::CalcSize(TPoint& size) {
    // The text is measured in the space left inside the margins. The margins and, without fit, the
    // fixed rooms are then added back: a text 600 wide gives 600 + 10 + 500.
    size.x -= 2 * fHorizontalMargin;
    size.y -= kRoomBelow + 2 * fVerticalMargin;
    TEmbeddedTextElement::CalcSize(size);
    if (fFit) {
        TPoint inset;
        GetTextView().GetInset(inset);
        size.x = std::max(size.x, GetTextView().GetContentWidth() + 2 * inset.x);
    }
    size.x += 2 * fHorizontalMargin + (fFit ? 0 : kRoomRight);
    size.y += 2 * fVerticalMargin + (fFit ? 0 : kRoomBelow);
}

void TBodyElement::ApplyBodyAttributes(TAttributeBundle* bundle, TAppearanceBundle* appearance) {
    // An unreadable colour keeps the last colour read, starting from black.
    TRGBColor working(0, 0, 0);
    for (const TBodyColor& color : kBodyColors)
        if (TAttribute* attribute = bundle->GetAttribute(color.id)) {
            TRGBColor::Parse(attribute->GetText(), &working);
            // Written through the member pointer, so one loop serves all five colours.
            appearance->*color.field = working;
        }
    TAttribute* baseFont = bundle->GetAttribute(kAttrBASEFONTINDEX);
    appearance->fBaseFontIndex = baseFont ? int32_t(baseFont->GetLong()) : kDefaultBaseFont;
    if (TAttribute* background = bundle->GetAttribute(kAttrBACKGROUND)) {
        const TURLHandle url = background->GetURL();
        // SetBackground sends kAppearanceChanged. Without a BACKGROUND attribute the appearance's
        // image is kept; ReadAttributes has already cleared it by then.
        appearance->SetBackground(url, BackgroundImageOf(url));
    }
}

void TBodyElement::ReadAttributes(TAttributeBundle* bundle) {
    if (TAppearanceBundle* appearance = GetAppearance()) {
        // Resetting first makes colours missing from the bundle fall back to the built-in ones
        // instead of keeping values from an earlier read.
        appearance->ResetToDefaults();
        ApplyBodyAttributes(bundle, appearance);
        GetStructureText()->SetBaseSize(appearance->fBaseFontIndex);
        GetTextView().Invalidate();
    }
    TEmbeddedTextElement::ReadAttributes(bundle);
    // ResetToDefaults sends nothing, so the repaint is asked for here directly.
    InvalidateVisible();
}

void TBodyElement::WriteAttributesToBundle(TAttributeBundle* bundle) {
    TAppearanceBundle* appearance = GetAppearance();
    if (!appearance)
        return;
    for (const TBodyColor& color : kBodyColors) {
        const TRGBColor& value = appearance->*color.field;
        // A colour equal to its default is removed instead of written, so a black text colour
        // leaves no TEXT attribute.
        if (value == color.byDefault) {
            bundle->RemoveAttribute(color.id);
        } else {
            char text[8];
            value.FormatLowerHex(text);
            bundle->SetText(color.id, text, kCopyText);
        }
    }
    // Written on every call, even when it is the default of 3.
    bundle->SetAttribute(kAttrBASEFONTINDEX, kIntegerKind, appearance->fBaseFontIndex);
    if (appearance->GetBackgroundURL().IsValid())
        bundle->SetAttribute(kAttrBACKGROUND, kURLKind,
                             reinterpret_cast<intptr_t>(new TURLHandle(appearance->GetBackgroundURL())));
    else
        bundle->RemoveAttribute(kAttrBACKGROUND);
}

void TBodyElement::ListenToMessage(long message, void*) {
    if (message == kAppearanceChanged)
        InvalidateVisible();
}

void TBodyElement::InvalidateVisible() {
    // With no window port there is nothing on screen to repaint.
    TDrawingPort* port = GetWindowPort();
    if (!port)
        return;
    TRect visible;
    port->GetVisibleRect(visible);
    InvalidateRect(visible);
}
