#pragma once
// TBodyElement, the body of a page: the text flow of its structure text inside margins, and the
// home of the BODY attributes (page colours, background image, base font size), which it keeps
// in step with its root's appearance both ways. It repaints when the appearance changes.

#include <cstdint>

#include "editor/foundation/objects/broadcaster.h"
#include "editor/model/managers/embedded_text_element.h"

class TAppearanceBundle;
class TAttributeBundle;

class TBodyElement : public TEmbeddedTextElement, public MListener {
public:
    // An empty page text; the default charset.
    TBodyElement();
    // Takes the text.
    explicit TBodyElement(TStructureText* text);
    // Charset 2 is kept as 4; with rescript the text's characters and fonts are fitted to the
    // scripts first.
    TBodyElement(TStructureText* text, int32_t charset, int rescript);
    // The margins and the fit; the default charset.
    TBodyElement(const TBodyElement& source);

    void SetHorizontalMargin(int32_t margin);
    void SetVerticalMargin(int32_t margin);
    int32_t GetHorizontalMargin() const { return fHorizontalMargin; }
    int32_t GetVerticalMargin() const { return fVerticalMargin; }
    // 1: the body fits its text; 0: room is left to the right of and below it.
    void SetFit(int32_t fit) { fFit = fit; }
    int32_t GetFit() const { return fFit; }
    // The appearance of the root above, or null.
    TAppearanceBundle* GetAppearance();
    // The BODY attributes of the bundle into the appearance.
    static void ApplyBodyAttributes(TAttributeBundle* bundle, TAppearanceBundle* appearance);

    THTMLElement* Clone() const override { return new TBodyElement(*this); }
    TTextColors GetTextColors() override;
    void GetAvailableSize(TPoint& size) override;
    void Attach() override;
    void Detach() override;
    void SetBounds(const TRect& rect) override;
    void CalcSize(TPoint& size) override;
    void ReadAttributes(TAttributeBundle* bundle) override;
    void WriteAttributesToBundle(TAttributeBundle* bundle) override;
    void ListenToMessage(long message, void* param) override;

    // The room below the text, and to its right while the body does not fit its text.
    enum : int32_t { kRoomBelow = 40, kRoomRight = 500 };

private:
    void InvalidateVisible();

    int32_t fHorizontalMargin = 5;
    int32_t fVerticalMargin = 1;
    int32_t fFit = 0;
};
