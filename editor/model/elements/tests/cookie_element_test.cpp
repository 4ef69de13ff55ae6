/*
 * Tests the cookie element, a block kept verbatim between start and end marker texts. It writes
 * content and markers back as read apart from line ends, and puts its attributes just before the
 * start marker's closing characters. An attached picture is written as SRC and attributes inside
 * the marker. Blocks match by markers, content and picture; an extension's bitmap serves as the
 * icon, and an undoable action swaps the picture.
 */
#include "editor/model/elements/cookie_element.h"

#include <gtest/gtest.h>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/extension_pictures.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/cheap_text.h"

namespace {

TCheapText* Chars(const char* text) { return new TCheapText(text, -1); }

// A picture of a given file that writes its attributes like any element.
class TPictureElement : public TImageElement {
public:
    // Preferred size 30x20 is what CalcSize and GetMinimumSize report.
    explicit TPictureElement(const char* url) : TImageElement(0), fURL(url, nullptr) {
        fWidth = 30;
        fHeight = 20;
    }
    THTMLElement* Clone() const override { return new TPictureElement(*this); }
    TElementKind GetKind() const override { return ElementKind("imag"); }
    const TURLHandle* GetImageURL() const override { return &fURL; }
    void GetMinimumSize(TPoint& size) override { size = TPoint(fWidth, fHeight); }
    void CalcSize(TPoint& size) override { size = TPoint(fWidth, fHeight); }
    void WriteTagStart(THTMLWriter& writer) override { writer.Write("<IMG", -1, 0); }

private:
    TURLHandle fURL;
};

class TOneExtension : public TExtensionPictures {
public:
    // Every extension name maps to index 0, the only one with a bitmap.
    int32_t GetExtensionIndex(const char*) override { return 0; }
    TTransparentBitmap* GetExtensionBitmap(int32_t index) override {
        if (index != 0)
            return nullptr;
        // A 40x10 grey image, so the drawing test can tell its pixels from the white port.
        static const std::vector<uint32_t> grey(40 * 10, 0x808080);
        auto* image = new CBitmap;
        image->CreateBitmap(40, 10, 1, 32, grey.data());
        return new TTransparentBitmap(image);
    }
};

// Gives a block the NOEDIT comment markers around the content.
TCookieElement* NoEdit(const char* content) {
    auto* block = new TCookieElement;
    block->SetStartText(Chars("<!--NOEDIT-->"));
    block->SetEndText(Chars("<!--/NOEDIT-->"));
    block->SetContent(Chars(content));
    return block;
}

}  // namespace

TEST_F(SimplePageElements, NoEditBlockWritesBackItsCharactersAsRead) {
    std::unique_ptr<TCookieElement> block(NoEdit("a  &amp; <b>x</b>\r<i>"));
    EXPECT_EQ(block->GetKind(), ElementKind("cook"));
    EXPECT_TRUE(block->IsVisibleInPage());
    // Characters come back unchanged, entities and tags included, except the CR, which takes the
    // writer's line end.
    EXPECT_EQ(Written(*block), "<!--NOEDIT-->a  &amp; <b>x</b>\n<i><!--/NOEDIT-->");
    EXPECT_EQ(Written(*block, kLineEndCRLF), "<!--NOEDIT-->a  &amp; <b>x</b>\r\n<i><!--/NOEDIT-->");

    // A marquee holds its own tags in its content and has no markers.
    TCookieElement marquee;
    marquee.SetContent(Chars("<MARQUEE behavior=slide>hi</MARQUEE>"));
    EXPECT_EQ(Written(marquee), "<MARQUEE behavior=slide>hi</MARQUEE>");
}

TEST_F(SimplePageElements, NoEditAttributesStandBeforeTheMarkersEnd) {
    struct Case {
        const char* start;
        const char* written;
    } cases[] = {
        {"<!--NOEDIT-->", "<!--NOEDIT EXTGUID=\"{x}\"-->"},
        {"<!--NOEDIT>", "<!--NOEDIT EXTGUID=\"{x}\">"},
        {"<X>", "<X EXTGUID=\"{x}\">"},
        {"-->", "-- EXTGUID=\"{x}\">"},
    };
    // The attributes go in before the marker's closing '-->' or '>'; for a marker that is only
    // '-->' they land between the dashes and the '>'.
    for (const Case& c : cases) {
        TCookieElement block;
        block.SetStartText(Chars(c.start));
        block.SetAttributes(Bundle({Text(kAttrEXTGUID, "{x}")}));
        EXPECT_EQ(Written(block), c.written) << c.start;
    }
}

TEST_F(SimplePageElements, NoEditPictureIsWrittenAsSourceAndAttributes) {
    std::unique_ptr<TCookieElement> block(NoEdit(""));
    auto* picture = new TPictureElement("http://example.com/pics/a.gif");
    picture->SetAttributes(Bundle({new TAttribute(kAttrWIDTH, kIntegerKind, 30)}));
    // The picture's own attributes follow its source, which is written relative to the writer's
    // base URL.
    block->SetImage(picture);
    EXPECT_TRUE(block->HasImage());
    TPoint size;
    block->CalcSize(size);
    // The block takes the picture's 30x20 size.
    EXPECT_EQ(size, TPoint(30, 20));
    TWriterFixture out;
    out.writer.SetBaseURL(TURLHandle("http://example.com/page.html", nullptr));
    block->WriteElement(out.writer);
    EXPECT_EQ(out.Text(), "<!--NOEDIT SRC=\"pics/a.gif\" WIDTH=\"30\"--><!--/NOEDIT-->");
}

TEST_F(SimplePageElements, NoEditBlocksMatchByMarkersContentAndPicture) {
    std::unique_ptr<TCookieElement> a(NoEdit("x")), b(NoEdit("x"));
    EXPECT_TRUE(a->Matches(b.get(), 0));
    // A missing end marker alone breaks the match.
    b->SetEndText(nullptr);
    EXPECT_FALSE(a->Matches(b.get(), 0));
    b->SetEndText(Chars("<!--/NOEDIT-->"));
    a->SetImage(new TPictureElement("http://example.com/a.gif"));
    // A picture on one side only, then pictures of different files, fail too.
    EXPECT_FALSE(a->Matches(b.get(), 0));
    b->SetImage(new TPictureElement("http://example.com/b.gif"));
    EXPECT_FALSE(a->Matches(b.get(), 0));
    b->SetImage(new TPictureElement("http://example.com/a.gif"));
    EXPECT_TRUE(a->Matches(b.get(), 0));
    std::unique_ptr<THTMLElement> copy(a->Clone());
    EXPECT_TRUE(a->Matches(copy.get(), 0));
    // The clone holds its own copy of the picture.
    EXPECT_NE(static_cast<TCookieElement*>(copy.get())->GetImage(), a->GetImage());
}

TEST_F(SimplePageElements, NoEditShowsItsExtensionsPicture) {
    TOneExtension extensions;
    TExtensionPictures::Install(&extensions);
    TCookieElement block;
    TPoint size;
    block.GetMinimumSize(size);
    // With no extension icon chosen, the minimum is a 16x16 icon plus 5 by 4; the extension's
    // 40x10 bitmap gives 45x14.
    EXPECT_EQ(size, TPoint(16 + 5, 16 + 4));
    block.SetExtensionIcon(0);
    block.GetMinimumSize(size);
    EXPECT_EQ(size, TPoint(40 + 5, 10 + 4));
    TRecordingPort port;
    port.BeginDrawing(&port.memory);
    block.SetBounds(TRect(0, 0, 45, 14));
    block.Draw(&port, TRegion(TRect(0, 0, 120, 120)), TSelectionSpecifier());
    // The bitmap covers 0..39 by 0..9, and the pixel just past it stays white.
    EXPECT_EQ(port.At(0, 0), 0x808080u);
    EXPECT_EQ(port.At(39, 9), 0x808080u);
    EXPECT_EQ(port.At(40, 10), 0xFFFFFFu);
    // Uninstalls, so later tests see no extension source.
    TExtensionPictures::Install(nullptr);
}

TEST_F(SimplePageElements, CookieImageActionSwapsThePicture) {
    std::unique_ptr<TCookieElement> block(NoEdit(""));
    TCookieImageAction action(block.get(), new TPictureElement("http://example.com/a.gif"));
    EXPECT_EQ(action.GetCommand(), 65863720);
    action.Do();
    ASSERT_TRUE(block->HasImage());
    TAttribute* natural = block->GetImage()->GetAttributes()->GetAttribute(kAttrNATURALSIZEFLAG);
    ASSERT_NE(natural, nullptr);
    // Putting the picture in marks it with a natural-size flag of 3.
    EXPECT_EQ(natural->GetLong(), 3);
    action.Undo();
    EXPECT_FALSE(block->HasImage());
    action.Redo();
    EXPECT_TRUE(block->HasImage());
    // Commit after redo keeps the picture.
    action.Commit(1);
    EXPECT_TRUE(block->HasImage());
}
