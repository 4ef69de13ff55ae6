/*
 * Keeps a verbatim block's start and end marker texts, an optional picture and an optional
 * extension index, and lets the picture, when present, stand in for the block in drawing, sizing,
 * moving and matching. Writing puts the block's own attributes, or the picture's SRC and
 * attributes, inside the start marker text. TCookieImageAction moves pictures in and out through
 * TakeImage and SetImage, so each picture is owned either by the block or by the action.
 */
#include "editor/model/elements/cookie_element.h"

#include <memory>

#include "editor/foundation/drawing/drawing_port.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/extension_pictures.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/cheap_text.h"

namespace {

enum : int32_t { kCookieIcon = 543 };
// The kernel's change-picture command of a NOEDIT block.
constexpr long kCookieImageCommand = (1005L << 16) | 40;
// Natural width and height.
constexpr int32_t kNaturalSize = 3;

// The characters to write, leaving out the terminator when the text has one.
long CharCount(TCheapText* text) { return text->GetLength() - text->HasTerminator(); }

// Null when no extension source is installed or it has no bitmap for the index; the unique_ptr
// deletes the new bitmap the source hands out.
std::unique_ptr<TTransparentBitmap> ExtensionBitmap(int32_t index) {
    TExtensionPictures* pictures = TExtensionPictures::Get();
    return std::unique_ptr<TTransparentBitmap>(pictures ? pictures->GetExtensionBitmap(index) : nullptr);
}

}  // namespace

TCookieElement::TCookieElement() : TCapsuleElement(kCookieIcon) {}

TCookieElement::TCookieElement(const TCookieElement& source)
    : TCapsuleElement(source), fStartText(source.fStartText ? CopyText(source.fStartText) : nullptr),
      fEndText(source.fEndText ? CopyText(source.fEndText) : nullptr),
      fImage(source.fImage ? static_cast<TImageElement*>(source.fImage->Clone()) : nullptr),
      fExtensionIndex(source.fExtensionIndex) {}

// The block owns both marker texts and the picture.
TCookieElement::~TCookieElement() {
    delete fStartText;
    delete fEndText;
    delete fImage;
}

void TCookieElement::SetStartText(TCheapText* text) {
    delete fStartText;
    fStartText = text;
}

void TCookieElement::SetEndText(TCheapText* text) {
    delete fEndText;
    fEndText = text;
}

void TCookieElement::SetImage(TImageElement* image) {
    // Setting the held picture again must not delete it.
    if (image == fImage)
        return;
    delete fImage;
    fImage = image;
}

// After this, sizing and drawing fall back to the extension bitmap or the plain icon.
TImageElement* TCookieElement::TakeImage() {
    TImageElement* image = fImage;
    fImage = nullptr;
    return image;
}

// The index is kept even when no bitmap comes back, and Draw then shows the plain icon. With a 32
// by 32 bitmap and an inset of 4 the block becomes 41 wide and 40 high: the bitmap plus the inset
// on both sides, and one more column.
void TCookieElement::SetExtensionIcon(int32_t index) {
    fExtensionIndex = index;
    if (std::unique_ptr<TTransparentBitmap> picture = ExtensionBitmap(index)) {
        TPoint size = picture->GetSize();
        fWidth = size.x + 2 * fInset + 1;
        fHeight = size.y + 2 * fInset;
    }
    UpdateSize();
}

// A picture wins over an extension bitmap, which wins over the icon.
void TCookieElement::Draw(TDrawingPort* port, const TRegion& clip, const TSelectionSpecifier& selection) {
    if (fImage) {
        fImage->Draw(port, clip, selection);
        return;
    }
    if (fExtensionIndex != -1) {
        if (std::unique_ptr<TTransparentBitmap> picture = ExtensionBitmap(fExtensionIndex)) {
            TRect b;
            GetBounds(b);
            port->DrawTransparentBitmap(picture.get(), TPoint(b.left, b.top));
            // The graphic base draws only the selection decoration over the bitmap.
            TGraphicElement::Draw(port, clip, selection);
            return;
        }
    }
    TIconElement::Draw(port, clip, selection);
}

// Beyond the capsule test, both marker texts must match and either both blocks lack a picture or
// both pictures have equal URLs; two pictures without a URL also match.
int TCookieElement::Matches(THTMLElement* other, int32_t options) {
    if (!TCapsuleElement::Matches(other, options))
        return 0;
    auto* cookie = static_cast<TCookieElement*>(other);
    if (!SameText(fStartText, cookie->fStartText) || !SameText(fEndText, cookie->fEndText))
        return 0;
    if (!fImage || !cookie->fImage)
        return !fImage && !cookie->fImage;
    const TURLHandle* mine = fImage->GetImageURL();
    const TURLHandle* theirs = cookie->fImage->GetImageURL();
    return mine && theirs ? *mine == *theirs : mine == theirs;
}

// The picture keeps the block's position so its drawing follows the block.
void TCookieElement::MoveBy(const TPoint& offset) {
    THTMLElement::MoveBy(offset);
    if (fImage)
        fImage->MoveBy(offset);
}

void TCookieElement::SetBounds(const TRect& rect) {
    if (fImage)
        fImage->SetBounds(rect);
    THTMLElement::SetBounds(rect);
}

void TCookieElement::CalcSize(TPoint& size) {
    if (fImage)
        fImage->CalcSize(size);
    else
        TCapsuleElement::CalcSize(size);
}

void TCookieElement::GetMinimumSize(TPoint& size) {
    if (fImage)
        fImage->GetMinimumSize(size);
    else
        TCapsuleElement::GetMinimumSize(size);
}

// Without a picture the maximum is the minimum, which TGraphicElement::IsResizable reads as not
// resizable.
void TCookieElement::GetMaximumSize(TPoint& size) {
    if (fImage)
        fImage->GetMaximumSize(size);
    else
        GetMinimumSize(size);
}

void TCookieElement::SetSize(const TPoint& size) {
    if (fImage)
        fImage->SetSize(size);
    else
        TGraphicElement::SetSize(size);
}

void TCookieElement::WriteTagStart(THTMLWriter& writer) {
    if (!fStartText)
        return;
    const unsigned short* chars = fStartText->GetBuffer();
    long n = CharCount(fStartText);
    // The attributes go before the closing "-->" (or ">") of the marker.
    long split = n - 1;
    // For a 10 character start text ending in "-->", chars[8] and chars[7] are dashes, so split is
    // 7 and the attributes go between the first 7 characters and "-->"; for "<MARQUEE>" split is
    // 8, just before ">".
    if (n - 1 > 2 && chars[n - 2] == '-' && chars[n - 3] == '-')
        split = n - 3;
    if (split > 0)
        writer.WriteWide(chars, int32_t(split), 0);
    // Without a picture the block's own bundle is written; with one, only a picture with a valid
    // URL writes anything here.
    if (!fImage) {
        if (TAttributeBundle* bundle = GetAttributes())
            writer.WriteAttributes(bundle, nullptr);
    } else if (const TURLHandle* url = fImage->GetImageURL(); url && url->IsValid()) {
        // The SRC attribute gets its own copy of the URL and is written against the writer's base
        // URL.
        TAttribute source(kAttrSRC, kURLKind, intptr_t(new TURLHandle(*url)));
        TURLHandle base = writer.GetBaseURL();
        writer.WriteAttribute(&source, &base);
        fImage->WriteAttributes(writer);
    }
    // The closing "-->" or ">" follows the attributes.
    if (n > split)
        writer.WriteWide(chars + split, int32_t(n - split), 0);
}

void TCookieElement::WriteTagEnd(THTMLWriter& writer) {
    // The end marker is written as stored.
    if (fEndText)
        writer.WriteWide(fEndText->GetBuffer(), int32_t(CharCount(fEndText)), 0);
}

TCookieImageAction::TCookieImageAction(TCookieElement* element, TImageElement* image)
    : TCommandAction(element, kCookieImageCommand), fImage(image) {}

// Deletes whichever picture the action holds now: after Do or Redo the one taken from the block,
// after Undo the one given back out.
TCookieImageAction::~TCookieImageAction() { delete fImage; }

void TCookieImageAction::Commit(int) {
    // Frees the held picture, the one the block stopped showing at Do or Redo.
    delete fImage;
    fImage = nullptr;
}

// With a new picture N and the block showing P, Do leaves the block showing N and the action
// holding P; Undo reverses that and Redo repeats it. A null held picture leaves the block without
// one.
void TCookieImageAction::Swap() {
    auto* cookie = static_cast<TCookieElement*>(fTarget);
    TImageElement* old = cookie->TakeImage();
    if (fImage) {
        // The picture's attributes are copied into a new bundle that carries the natural-size
        // flag.
        auto* bundle = new TAttributeBundle(*fImage->GetAttributes());
        bundle->SetAttribute(kAttrNATURALSIZEFLAG, kIntegerKind, kNaturalSize);
        fImage->SetAttributes(bundle);
        cookie->SetImage(fImage);
    }
    fImage = old;
    // Both the size and the look may have changed.
    cookie->UpdateSize();
    cookie->Invalidate();
}
