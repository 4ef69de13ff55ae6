/*
 * Tests of the page body and its appearance bundle: defaults against the user's preferences, which
 * attributes the body writes, reading attributes into the appearance, repaints on appearance
 * changes, sizing by margins, charsets, HTML output, and background image changes and copies.
 * TBodyPage builds a page holding a body of the shared styled text and keeps the page's
 * appearance.
 */
#include "editor/model/managers/body_element.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/services/preferences.h"
#include "editor/images/image_handle.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/html_writer.h"
#include "editor/foundation/text/memory_buffer.h"
#include "editor/foundation/text/stream.h"
#include "editor/model/managers/tests/page_test_support.h"

namespace {

// A missing attribute reads as (none), so a failed expectation shows that plainly.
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

// A new bundle takes the user's page colours, while ResetToDefaults takes the built-in ones,
// clears the background and broadcasts nothing. The preference is put back right after the reset
// so that later tests see the user's colour unchanged.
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

    // A copy keeps a changed colour and the base font index of 3.
    appearance.fLinkColor = TRGBColor(1, 2, 3);
    TAppearanceBundle copy(appearance);
    EXPECT_EQ(copy.fLinkColor, TRGBColor(1, 2, 3));
    EXPECT_EQ(copy.fBaseFontIndex, 3);
}

// After a reset no colour attribute is written, but the base font index always is, as the integer
// 3. Changed colours are written in lowercase hex, and an unchanged link colour stays unwritten.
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
    // Clearing the background first lets the check below show that a bundle without one leaves no
    // background URL.
    page.appearance->SetBackground(TURLHandle::kEmpty, nullptr);
    auto* bundle = new TAttributeBundle;
    bundle->SetText(kAttrTEXT, "#00FF00", kCopyText);
    bundle->SetText(kAttrBGCOLOR, "#ffffcc", kCopyText);
    bundle->SetText(kAttrLINK, "no colour", kCopyText);
    bundle->SetAttribute(kAttrBASEFONTINDEX, kIntegerKind, 5);
    // Validating first lets the update rectangle below show that SetAttributes asked for a
    // repaint.
    page.view.ValidateRect(nullptr);
    page.body->SetAttributes(bundle);

    EXPECT_EQ(page.appearance->fTextColor, TRGBColor(0, 255, 0));
    EXPECT_EQ(page.appearance->fBackgroundColor, TRGBColor(255, 255, 0xcc));
    // An unreadable colour keeps the colour read before it.
    EXPECT_EQ(page.appearance->fLinkColor, TRGBColor(255, 255, 0xcc));
    EXPECT_EQ(page.appearance->fBaseFontIndex, 5);
    // The base font index also becomes the structure text's base size.
    EXPECT_EQ(page.body->GetStructureText()->GetBaseSize(), 5);
    EXPECT_FALSE(page.appearance->GetBackgroundURL().IsValid());
    RECT dirty;
    EXPECT_TRUE(page.view.GetUpdateRect(&dirty));

    TAttributeBundle* written = page.body->GetAttributes();
    // Colours read in upper case are written back in lower case.
    EXPECT_EQ(TextOf(written, kAttrTEXT), "#00ff00");
    EXPECT_EQ(TextOf(written, kAttrBGCOLOR), "#ffffcc");
    EXPECT_EQ(written->GetAttribute(kAttrBASEFONTINDEX)->GetLong(), 5);
}

// One appearance change gives one kAppearanceChanged and dirties the whole client area.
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
    // No expectation follows; the test passes when the appearance change above and this deletion
    // run through.
    delete page.body;
    page.view.ValidateRect(nullptr);
}

// A room of 800 by 600 leaves the text 790 by 558, 10 less across and 42 less down; the body
// answers the text's size plus 510 across and 42 down.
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
    // The text frame starts at the horizontal margin, 5 here and 8 once it is set, and keeps 505
    // and 41 from the right and bottom edges.
    EXPECT_EQ(body.GetTextView().GetFrame(), TRect(5, 1, size.x - 505, size.y - 41));
    body.SetHorizontalMargin(8);
    EXPECT_EQ(body.GetTextView().GetFrame().left, 8);

    // With fit on, a narrow room still yields at least the content width plus 16. A body made
    // without text has 30000 available each way.
    body.SetFit(1);
    TPoint narrow(40, 600);
    body.CalcSize(narrow);
    EXPECT_GE(narrow.x, body.GetTextView().GetContentWidth() + 16);
    TPoint free;
    TBodyElement().GetAvailableSize(free);
    EXPECT_EQ(free, TPoint(30000, 30000));
}

// A charset of 2 is kept as 4, and other charsets as given. A clone takes the preferences' default
// charset instead of the source's but keeps the margin.
TEST(BodyElement, KeepsTheCharsetItIsGivenWithShiftJisAsItsOwnCode) {
    EnsureGuiApplication();
    EXPECT_EQ(TBodyElement(new TStructureText(3, "x", -1), 2, 0).GetCharset(), 4);
    EXPECT_EQ(TBodyElement(new TStructureText(3, "x", -1), 7, 0).GetCharset(), 7);
    TBodyElement body(new TStructureText(3, "x", -1), 7, 0);
    body.SetHorizontalMargin(9);
    std::unique_ptr<THTMLElement> copy(body.Clone());
    EXPECT_EQ(static_cast<TBodyElement*>(copy.get())->GetCharset(), TPreferences::GetDefaultCharset(0));
    EXPECT_EQ(static_cast<TBodyElement*>(copy.get())->GetHorizontalMargin(), 9);
}

TEST(BodyElement, WritesItsTextWithItsCharacterMarkupAndParagraphs) {
    TBodyPage page;
    TOutputStream stream(new TMemoryBuffer(256));
    {
        THTMLWriter writer(&stream);
        writer.SetLineEnd(kLineEndLF);
        EXPECT_EQ(page.view.page->WriteSelection(writer, 1), 1);
    }
    auto* memory = static_cast<TMemoryBuffer*>(stream.buffer);
    memory->Rewind();
    const std::string html(memory->GetData(), size_t(memory->GetLength()));
    EXPECT_NE(html.find("Plain <B>bold</B> <I>italic</I> "), std::string::npos) << html;
    EXPECT_NE(html.find("big</FONT>"), std::string::npos) << html;
    EXPECT_NE(html.find("Second paragraph of the page"), std::string::npos) << html;
}

namespace {

// An image that tells its listeners when it changes, and counts its copies still alive.
class TFakeImage : public TAbstractImageHandle {
public:
    // alive counts the fake images in existence: each construction, clones included, adds one, and
    // each destruction takes one away.
    explicit TFakeImage(int* alive) : fAlive(alive) { ++*fAlive; }
    ~TFakeImage() override { --*fAlive; }
    TAbstractImageHandle* Clone() const override { return new TFakeImage(fAlive); }
    int IsEqual(const TAbstractImageHandle&) const override { return 0; }
    void Draw(TDrawingPort*, const TRect&) override {}
    int32_t GetWidth() const override { return 4; }
    int32_t GetHeight() const override { return 4; }
    void AddListener(MListener* listener) override { fBroadcaster.AddListener(listener); }
    void RemoveListener(MListener* listener) override { fBroadcaster.RemoveListener(listener); }
    // Sends kImageChanged, with itself, to its listeners.
    void BroadcastChange() override { fBroadcaster.BroadcastMessage(kImageChanged, this); }

private:
    int* fAlive;
    MBroadcaster fBroadcaster;
};

}  // namespace

// Setting the image counts as one change; the image's own change message counts as another and
// repaints the page.
TEST(AppearanceBundle, AChangedBackgroundImageIsAChangedAppearance) {
    TBodyPage page;
    int alive = 0;
    auto* image = new TFakeImage(&alive);
    TMessageLog log;
    page.appearance->AddListener(&log);
    page.appearance->SetBackground(TURLHandle::kEmpty, image);
    EXPECT_EQ(page.appearance->GetBackgroundImage(), image);
    EXPECT_EQ(log.Count(kAppearanceChanged), 1);

    page.view.ValidateRect(nullptr);
    image->BroadcastChange();
    EXPECT_EQ(log.Count(kAppearanceChanged), 2);
    RECT dirty;
    EXPECT_TRUE(page.view.GetUpdateRect(&dirty));

    {
        // A copy listens to its own copy of the image.
        TAppearanceBundle copy(*page.appearance);
        // The copy holds its own clone of the image, so two are alive, and that clone's change
        // reaches only the copy's listeners.
        EXPECT_EQ(alive, 2);
        TMessageLog copyLog;
        copy.AddListener(&copyLog);
        static_cast<TFakeImage*>(copy.GetBackgroundImage())->BroadcastChange();
        EXPECT_EQ(copyLog.Count(kAppearanceChanged), 1);
        EXPECT_EQ(log.Count(kAppearanceChanged), 2);
    }
    // Leaving the scope destroyed the copy and its clone; resetting the page's appearance then
    // releases the last image.
    EXPECT_EQ(alive, 1);
    page.appearance->ResetToDefaults();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(page.appearance->GetBackgroundImage(), nullptr);
}
