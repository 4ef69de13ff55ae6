/*
 * Tests how image maps read from a page are recorded and then bound to images. TRecordedMap stands
 * in for a page map: it turns each area into a bracketed string and keeps every other item it is
 * handed. TRecordingMaps is installed as the map maker for each test, so it can note the last map
 * made and every map handed to an image. The tests either read a page or drive a TImageMapBinder
 * directly. They then check the recorded strings, which images got which maps, and what
 * WriteUnusedMaps writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/contexts/image_map_maker.h"
#include "editor/model/contexts/map_context.h"
#include "editor/model/contexts/string_context.h"
#include "editor/model/contexts/tests/page_reading_support.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"

namespace {

// Keeps the low byte of each 16-bit unit up to the zero terminator; a null pointer gives an empty
// string.
std::string Narrow(const unsigned short* text) {
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

// A map that writes what it was given in a form of its own.
class TRecordedMap : public TPageImageMap {
public:
    // The name is widened byte by byte and given a trailing 0, so GetName and WriteWide both see a
    // zero-terminated string.
    explicit TRecordedMap(std::string name) : fName(name.begin(), name.end()) { fName.push_back(0); }
    // The map owns the items passed to AddContent and deletes them here.
    ~TRecordedMap() override {
        for (TContext* item : items)
            delete item;
    }
    const unsigned short* GetName() const override { return fName.data(); }
    // Records the area as "[shape coords link target]", with " +" added when attributes came;
    // shape 14 with coords 0,0,5,5 and an ALT gives "[14 0 0 5 5 +]". Target and attributes are
    // deleted once recorded.
    void AddArea(int32_t shape, const std::vector<int32_t>& numbers, const TURLHandle& link,
                 TAttribute* target, TAttributeBundle* attributes) override {
        std::string area = "[" + std::to_string(shape);
        for (int32_t n : numbers)
            area += " " + std::to_string(n);
        if (link.IsValid())
            area += std::string(" ") + link.GetRelativeTo(nullptr);
        if (target)
            area += std::string(" ") + target->GetText();
        areas.push_back(area + (attributes ? " +" : "") + "]");
        delete target;
        delete attributes;
    }
    void AddContent(TContext* item) override { items.push_back(item); }
    // With rename set, the copy's name gains "Map1", so map m copied for a second image is named
    // mMap1.
    TPageImageMap* Copy(int rename) const override {
        return new TRecordedMap(rename ? Narrow(fName.data()) + "Map1" : Narrow(fName.data()));
    }
    // Writes the recorded areas, then the kept items, between MAP tags; each item is cast to a
    // string context to be written.
    void Write(THTMLWriter& writer) override {
        writer.Write("<MAP NAME=", -1, 0);
        writer.WriteWide(fName.data(), -1, 0);
        writer.Write(">", -1, 0);
        for (const std::string& area : areas)
            writer.Write(area.c_str(), -1, 0);
        for (TContext* item : items)
            static_cast<TStringContext*>(item)->Write(writer);
        writer.Write("</MAP>", -1, 0);
    }

    std::vector<std::string> areas;
    std::vector<TContext*> items;

private:
    std::vector<unsigned short> fName;
};

class TRecordingMaps : public TImageMapMaker {
public:
    // Takes the map's name from the NAME attribute and deletes the bundle; last keeps pointing at
    // the newest map so the test can inspect it.
    TPageImageMap* MakeMap(TAttributeBundle* bundle) override {
        auto* map = new TRecordedMap(bundle->GetAttribute(kAttrNAME)->GetText());
        delete bundle;
        last = map;
        return map;
    }
    // Records which image got which map name and deletes the map, so tests compare names rather
    // than map objects.
    void GiveMap(TGraphicElement* image, TPageImageMap* map) override {
        given.push_back({image, Narrow(map->GetName())});
        delete map;
    }

    TRecordedMap* last = nullptr;
    std::vector<std::pair<TGraphicElement*, std::string>> given;
};

class MapContexts : public PageReadingTest {
protected:
    // The recorder is installed after the base setup and removed before the base teardown, so no
    // test leaves it in place.
    void SetUp() override {
        PageReadingTest::SetUp();
        TImageMapMaker::Install(&maps);
    }
    void TearDown() override {
        TImageMapMaker::Install(nullptr);
        PageReadingTest::TearDown();
    }

    // Builds a bundle whose USEMAP holds a copy of name.
    static TAttributeBundle* UsingMap(const char* name) {
        auto* bundle = new TAttributeBundle;
        bundle->SetText(kAttrUSEMAP, name, kCopyText);
        return bundle;
    }

    TRecordingMaps maps;
};

}  // namespace

// Areas that make no shape and tags that cannot stand in a map stay with it as written.
TEST_F(MapContexts, AreasAndKeptItems) {
    TFileContext file(TURLHandle::kEmpty);
    TPageParser parser;
    std::string page =
        "<MAP NAME=m><AREA SHAPE=CIRCLE COORDS=\"10, 10, 5\" HREF=\"http://example.com/a.html\" TARGET=_top>"
        "<AREA COORDS=\"0,0,5,5\" ALT=x><AREA SHAPE=RECT COORDS=\"1,2,3,4,5\"><AREA SHAPE=POLY "
        "COORDS=\"1,2,3\">"
        "<!-- note --><B>bold</B></MAP>";
    TInputStream stream(new TStreamBuffer(int(page.size()), page.data(), int(page.size()), 1));
    std::unique_ptr<TObject> text(parser.Parse(&stream, TURLHandle::kEmpty, &file));
    // ASSERT stops the test here rather than dereference a null last map below.
    ASSERT_NE(maps.last, nullptr);
    // Only the first two areas are recorded: the RECT with five coordinates and the POLY with
    // three reappear later among the kept items, as written.
    EXPECT_EQ(maps.last->areas,
              (std::vector<std::string>{"[15 10 10 5 http://example.com/a.html _top]", "[14 0 0 5 5 +]"}));
    TOutputStream out(new TMemoryBuffer(256));
    {
        THTMLWriter writer(&out);
        writer.SetLineEnd(kLineEndLF);
        // Map m is bound to no image, so the binder writes it here as an unused map.
        file.GetMapBinder()->WriteUnusedMaps(writer);
    }
    auto* memory = static_cast<TMemoryBuffer*>(out.buffer);
    memory->Rewind();
    EXPECT_EQ(std::string(memory->GetData(), size_t(memory->GetLength())),
              "<MAP NAME=m>[15 10 10 5 http://example.com/a.html _top][14 0 0 5 5 +]"
              "<AREA SHAPE=RECT COORDS=\"1,2,3,4,5\"><AREA SHAPE=POLY COORDS=\"1,2,3\"><!-- note "
              "--><B></B></MAP>\n\n");
}

TEST_F(MapContexts, ImagesTakeCopiesOfTheirMaps) {
    TBoxElement first, second, third;
    {
        // A map, then two images naming it: both get a copy, the second under a new name.
        TImageMapBinder binder;
        binder.AddMap(new TRecordedMap("m"));
        std::unique_ptr<TAttributeBundle> a(UsingMap("#m")), b(UsingMap("m"));
        binder.ImageMade(&first, a.get());
        // Both "#m" and "m" find the map; the second image's copy is renamed.
        binder.ImageMade(&second, b.get());
        EXPECT_EQ(maps.given,
                  (std::vector<std::pair<TGraphicElement*, std::string>>{{&first, "m"}, {&second, "mMap1"}}));
        binder.Finish();
        TOutputStream out(new TMemoryBuffer(64));
        THTMLWriter writer(&out);
        binder.WriteUnusedMaps(writer);
        // After Finish nothing is left to write, since the map went to an image.
        EXPECT_EQ(static_cast<TMemoryBuffer*>(out.buffer)->GetLength(), 0);
    }
    // Clears the first block's records so the second block's check starts empty.
    maps.given.clear();
    {
        // Two images, then the map: only the last image read takes it.
        TImageMapBinder binder;
        std::unique_ptr<TAttributeBundle> a(UsingMap("#m")), b(UsingMap("#m"));
        binder.ImageMade(&first, a.get());
        binder.ImageMade(&third, b.get());
        // The map arrives after both images, and only third, the image read last, receives it.
        binder.AddMap(new TRecordedMap("m"));
        EXPECT_EQ(maps.given, (std::vector<std::pair<TGraphicElement*, std::string>>{{&third, "m"}}));
    }
}
