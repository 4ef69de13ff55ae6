#include "editor/model/managers/body_element.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/services/preferences.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/managers/tests/page_test_support.h"

namespace {

std::string TextOf(TAttributeBundle* bundle, uint16_t id) {
    TAttribute* attribute = bundle->GetAttribute(id);
    return attribute ? attribute->GetText() : "(none)";
}

struct TBodyPage {
    TBodyPage() {
        view.MakePage();
        body = view.MakeBody(MakeStyledText());
        appearance = view.page->GetAppearance();
    }
    TPageView view;
    TBodyElement* body;
    TAppearanceBundle* appearance;
};

}  // namespace

TEST(AppearanceBundle, ResetToDefaultsTakesTheBuiltInColoursNotTheUsers) {
    EnsureGuiApplication();
    const TRGBColor saved = gPreferences.pageColors[0];
    gPreferences.pageColors[0] = TRGBColor(255, 0, 0);
    TAppearanceBundle appearance;
    EXPECT_EQ(appearance.fTextColor, TRGBColor(255, 0, 0));
    TMessageLog log;
    appearance.AddListener(&log);
    appearance.ResetToDefaults();
    gPreferences.pageColors[0] = saved;
    EXPECT_EQ(appearance.fTextColor, gDefaultPageColors[0]);
    EXPECT_EQ(appearance.fBackgroundColor, gDefaultPageColors[7]);
    EXPECT_EQ(appearance.GetBackgroundImage(), nullptr);
    EXPECT_FALSE(appearance.GetBackgroundURL().IsValid());
    EXPECT_TRUE(log.messages.empty());

    appearance.fLinkColor = TRGBColor(1, 2, 3);
    TAppearanceBundle copy(appearance);
    EXPECT_EQ(copy.fLinkColor, TRGBColor(1, 2, 3));
    EXPECT_EQ(copy.fBaseFontIndex, 3);
}

TEST(BodyElement, WritesOnlyTheColoursThatDifferFromTheDefaultsAndAlwaysTheBaseFont) {
    TBodyPage page;
    page.appearance->ResetToDefaults();
    TAttributeBundle* bundle = page.body->GetAttributes();
    for (uint16_t id : {kAttrTEXT, kAttrBGCOLOR, kAttrLINK, kAttrALINK, kAttrVLINK, kAttrBACKGROUND})
        EXPECT_EQ(bundle->GetAttribute(id), nullptr) << id;
    ASSERT_NE(bundle->GetAttribute(kAttrBASEFONTINDEX), nullptr);
    EXPECT_EQ(bundle->GetAttribute(kAttrBASEFONTINDEX)->GetKind(), kIntegerKind);
    EXPECT_EQ(bundle->GetAttribute(kAttrBASEFONTINDEX)->GetLong(), 3);

    page.appearance->fTextColor = TRGBColor(255, 0, 0);
    page.appearance->fVisitedLinkColor = TRGBColor(0, 0x80, 0x0a);
    bundle = page.body->GetAttributes();
    EXPECT_EQ(TextOf(bundle, kAttrTEXT), "#ff0000");
    EXPECT_EQ(TextOf(bundle, kAttrVLINK), "#00800a");
    EXPECT_EQ(bundle->GetAttribute(kAttrLINK), nullptr);
}

TEST(BodyElement, ReadsTheBodyAttributesIntoTheAppearanceAndWritesThemBack) {
    TBodyPage page;
    page.appearance->SetBackground(TURLHandle::kEmpty, nullptr);
    auto* bundle = new TAttributeBundle;
    bundle->SetText(kAttrTEXT, "#00FF00", kCopyText);
    bundle->SetText(kAttrBGCOLOR, "#ffffcc", kCopyText);
    bundle->SetText(kAttrLINK, "no colour", kCopyText);
    bundle->SetAttribute(kAttrBASEFONTINDEX, kIntegerKind, 5);
    page.view.ValidateRect(nullptr);
    page.body->SetAttributes(bundle);

    EXPECT_EQ(page.appearance->fTextColor, TRGBColor(0, 255, 0));
    EXPECT_EQ(page.appearance->fBackgroundColor, TRGBColor(255, 255, 0xcc));
    // An unreadable colour keeps the colour read before it.
    EXPECT_EQ(page.appearance->fLinkColor, TRGBColor(255, 255, 0xcc));
    EXPECT_EQ(page.appearance->fBaseFontIndex, 5);
    EXPECT_EQ(page.body->GetStructureText()->GetBaseSize(), 5);
    EXPECT_FALSE(page.appearance->GetBackgroundURL().IsValid());
    RECT dirty;
    EXPECT_TRUE(page.view.GetUpdateRect(&dirty));

    TAttributeBundle* written = page.body->GetAttributes();
    EXPECT_EQ(TextOf(written, kAttrTEXT), "#00ff00");
    EXPECT_EQ(TextOf(written, kAttrBGCOLOR), "#ffffcc");
    EXPECT_EQ(written->GetAttribute(kAttrBASEFONTINDEX)->GetLong(), 5);
}

TEST(BodyElement, AnAppearanceChangeRepaintsThePage) {
    TBodyPage page;
    TMessageLog log;
    page.appearance->AddListener(&log);
    page.view.ValidateRect(nullptr);
    page.appearance->SetBackground(TURLHandle::kEmpty, nullptr);
    EXPECT_EQ(log.Count(kAppearanceChanged), 1);
    RECT dirty;
    ASSERT_TRUE(page.view.GetUpdateRect(&dirty));
    RECT client;
    page.view.GetClientRect(&client);
    EXPECT_EQ(dirty.right - dirty.left, client.right);
    EXPECT_EQ(dirty.bottom - dirty.top, client.bottom);

    // A body taken out of the page no longer listens.
    page.view.page->RemoveChild(page.body);
    page.view.ValidateRect(nullptr);
    page.appearance->SetBackground(TURLHandle::kEmpty, nullptr);
    delete page.body;
    page.view.ValidateRect(nullptr);
}

TEST(BodyElement, SizesItselfByItsMarginsWithRoomRightAndBelowUnlessItFits) {
    EnsureGuiApplication();
    TBodyElement body(MakeStyledText());
    TPoint size(800, 600);
    body.CalcSize(size);
    // Its text is laid out in the room the margins leave.
    TEmbeddedTextElement twin(static_cast<TStructureText*>(MakeStyledText()));
    TPoint text(790, 558);
    twin.CalcSize(text);
    EXPECT_EQ(size, TPoint(text.x + 510, text.y + 42));

    body.SetBounds(TRect(0, 0, size.x, size.y));
    EXPECT_EQ(body.GetTextView().GetFrame(), TRect(5, 1, size.x - 505, size.y - 41));
    body.SetHorizontalMargin(8);
    EXPECT_EQ(body.GetTextView().GetFrame().left, 8);

    body.SetFit(1);
    TPoint narrow(40, 600);
    body.CalcSize(narrow);
    EXPECT_GE(narrow.x, body.GetTextView().GetContentWidth() + 16);
    TPoint free;
    TBodyElement().GetAvailableSize(free);
    EXPECT_EQ(free, TPoint(30000, 30000));
}
