// Client-side image maps: the areas' hit tests, scaled geometry, MAP writing, copies and unique
// names.

#include "editor/images/image_map.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include "editor/foundation/objects/object_list.h"
#include "editor/images/tests/map_test_support.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"

namespace {

// Sets the area's link text and returns the same pointer, so a new area can be linked inside an
// AddArea call; the tests below link an area to "_URL_NOT_SUPPLIED_" when it should be written as
// NOHREF.
TImageShape* Linked(TImageShape* area, const char* link) {
    area->SetLinkText(link);
    return area;
}

// A right triangle with corners (0,0), (20,0) and (0,20) and bounds of 20 x 20; a local point such
// as (2,2) lies inside it and (15,15) lies outside.
TPointList Triangle() {
    TPointList points;
    points.AddPoint(TPoint(0, 0));
    points.AddPoint(TPoint(20, 0));
    points.AddPoint(TPoint(0, 20));
    return points;
}

// Makes a new TARGET attribute on the heap holding a copy of the text, for SetTarget and
// SetDefaultTarget.
TAttribute* Target(const char* text) {
    auto* target = new TAttribute(kAttrTARGET);
    target->SetText(text, kCopyText);
    return target;
}

// The counter value a unique name ends with, after its prefix.
int CounterOf(const char* name, const char* prefix) {
    // The prefix is checked inside the helper, so a caller that ignores the returned counter still
    // tests the prefix. atoi then reads the digits that follow: "planMap14" with the prefix
    // "planMap" gives 14.
    EXPECT_EQ(strncmp(name, prefix, strlen(prefix)), 0) << name;
    return atoi(name + strlen(prefix));
}

}  // namespace

TEST(ImageMap, AreasAreHitAsTheirShapesDefine) {
    // Each case's kind is used as an index into areas below, so kRectangleShape, kCircleShape and
    // kPolygonShape must be 0, 1 and 2 in that order.
    struct Case {
        int kind;
        TPoint point;
        int hit;
    } cases[] = {
        // Rectangle (10, 10, 30, 30): right and bottom exclusive.
        {kRectangleShape, {10, 10}, 1},
        {kRectangleShape, {29, 29}, 1},
        {kRectangleShape, {30, 20}, 0},
        {kRectangleShape, {20, 30}, 0},
        {kRectangleShape, {9, 20}, 0},
        // Circle in (10, 10, 30, 30): centre (20, 20), radius 10; the distance is truncated.
        {kCircleShape, {27, 27}, 1},
        {kCircleShape, {28, 28}, 0},
        {kCircleShape, {30, 20}, 1},
        {kCircleShape, {31, 20}, 0},
        {kCircleShape, {20, 10}, 1},
        // Triangle (0,0) (20,0) (0,20) moved to (10, 10).
        {kPolygonShape, {12, 12}, 1},
        {kPolygonShape, {25, 25}, 0},
        {kPolygonShape, {28, 11}, 1},
        {kPolygonShape, {11, 28}, 1},
        {kPolygonShape, {9, 9}, 0},
    };
    // For the circle, with centre (20,20) and radius 10: (27,27) is sqrt(98), about 9.9, away,
    // which truncates to 9 and hits. (28,28) is sqrt(128), about 11.3, away, which truncates to 11
    // and misses. (30,20) lies exactly 10 away and still hits.
    TRectangleShape rect(TRect(10, 10, 30, 30), TZoomScale());
    TCircleShape circle(TRect(10, 10, 30, 30), TZoomScale());
    // The triangle's points keep their own coordinates and the offset (10,10) places them, giving
    // bounds (10,10,30,30). (28,11) is local (18,1) and inside; (25,25) is local (15,15) and
    // outside.
    TPolygonShape polygon(Triangle(), TZoomScale(), TPoint(10, 10));
    EXPECT_EQ(polygon.GetBounds(), TRect(10, 10, 30, 30));
    TImageShape* areas[] = {&rect, &circle, &polygon};
    for (const Case& c : cases) {
        // Every case is tested at the identity scale with a zero origin, so stored coordinates
        // equal the tested coordinates.
        EXPECT_EQ(areas[c.kind]->HitTest(c.point, TZoomScale(), TPoint(0, 0)), c.hit)
            << "kind " << c.kind << " at " << c.point.x << "," << c.point.y;
    }
    // At twice the size and moved by an origin the same places hit.
    const TZoomScale twice(TPoint(2, 2), TPoint(1, 1));
    // At 2/1 the rectangle spans 20..60 from the origin (100,100). 159 is 59 from the origin and
    // hits; 160 is 60 from it and falls on the exclusive right edge.
    EXPECT_TRUE(rect.HitTest(TPoint(100 + 59, 100 + 59), twice, TPoint(100, 100)));
    EXPECT_FALSE(rect.HitTest(TPoint(100 + 60, 100 + 40), twice, TPoint(100, 100)));
    // (124,124) is (24,24) after the origin, (12,12) in stored coordinates and local (2,2) in the
    // triangle. (150,150) comes to local (15,15), which is outside.
    EXPECT_TRUE(polygon.HitTest(TPoint(100 + 24, 100 + 24), twice, TPoint(100, 100)));
    EXPECT_FALSE(polygon.HitTest(TPoint(100 + 50, 100 + 50), twice, TPoint(100, 100)));
}

TEST(ImageMap, FindLinkTakesTheFirstAreaHitElseTheDefault) {
    TImageMap map;
    TURLHandle url;
    const char* target = "x";
    // FindLink writes both outputs even when nothing is found: on the empty map the URL is cleared
    // and the target "x" is replaced with null.
    map.FindLink(TPoint(5, 5), url, target);
    EXPECT_EQ(url.GetURL(), nullptr);
    EXPECT_EQ(target, nullptr);

    map.SetDefaultURL(TURLHandle("http://h/default", nullptr));
    map.SetDefaultTarget(Target("_top"));
    TImageShape* first = Linked(new TRectangleShape(TRect(0, 0, 10, 10), TZoomScale()), "http://h/first");
    first->SetTarget(Target("left"));
    map.AddArea(first);
    map.AddArea(Linked(new TRectangleShape(TRect(5, 5, 20, 20), TZoomScale()), "http://h/second"));
    map.AddArea(Linked(new TCircleShape(TRect(30, 30, 40, 40), TZoomScale()), "_URL_NOT_SUPPLIED_"));

    // (7,7) lies in both rectangles; the one added first answers, with its own target.
    map.FindLink(TPoint(7, 7), url, target);
    EXPECT_EQ(LinkOf(url), "http://h/first");
    EXPECT_STREQ(target, "left");
    // Only the second rectangle holds (15,15). It has no target of its own, so the target comes
    // back null rather than the map's default "_top".
    map.FindLink(TPoint(15, 15), url, target);
    EXPECT_EQ(LinkOf(url), "http://h/second");
    EXPECT_EQ(target, nullptr);
    // NOHREF covers its area: no link there, not the default.
    map.FindLink(TPoint(35, 35), url, target);
    EXPECT_EQ(url.GetURL(), nullptr);
    EXPECT_EQ(target, nullptr);
    // No area holds (50,50), so the default URL and the default target answer together.
    map.FindLink(TPoint(50, 50), url, target);
    EXPECT_EQ(LinkOf(url), "http://h/default");
    EXPECT_STREQ(target, "_top");
}

TEST(ImageMap, ScaledGeometry) {
    // Stored at the identity: the requested scale is the factor.
    EXPECT_EQ(ScaleBounds(TRect(10, 10, 30, 20), TZoomScale(), TZoomScale(TPoint(2, 2), TPoint(1, 1))),
              TRect(20, 20, 60, 40));
    // Stored at 2/1, asked at 1/1: halved around the centre.
    EXPECT_EQ(ScaleBounds(TRect(20, 20, 60, 40), TZoomScale(TPoint(2, 2), TPoint(1, 1)), TZoomScale()),
              TRect(10, 10, 30, 20));
    // The same scale answers the bounds as stored.
    const TZoomScale odd(TPoint(3, 3), TPoint(7, 7));
    // Equal stored and requested scales leave the bounds untouched, here at a ratio of 3/7.
    EXPECT_EQ(ScaleBounds(TRect(1, 2, 3, 4), odd, odd), TRect(1, 2, 3, 4));
    // Rebased from displayed to natural pixels, the areas measure natural pixels.
    TImageMap map;
    map.AddArea(new TRectangleShape(TRect(20, 20, 60, 40), TZoomScale()));
    // Displayed 200 x 100 over natural 100 x 50 is a ratio of 2 on each axis, so rebasing divides
    // the stored (20,20,60,40) by 2.
    map.RebaseAreas(TZoomScale(TPoint(200, 100), TPoint(100, 50)));
    EXPECT_EQ(map.GetArea(0)->GetScaledBounds(TZoomScale()), TRect(10, 10, 30, 20));
    // A polygon's new bounds move its points with them.
    TPolygonShape polygon(Triangle(), TZoomScale(), TPoint(0, 0));
    // The 20 x 20 triangle is stretched to 40 x 20 and moved to (100,100): (20,0) goes to
    // (140,100) and (0,20) goes to (100,120).
    polygon.SetBounds(TRect(100, 100, 140, 120), TZoomScale());
    EXPECT_EQ(polygon.GetPoints().GetPoint(1), TPoint(140, 100));
    EXPECT_EQ(polygon.GetPoints().GetPoint(2), TPoint(100, 120));
    // Rescaling by 1/2 halves the bounds and the points together: (100,100,140,120) becomes
    // (50,50,70,60) and (140,100) becomes (70,50).
    polygon.Rescale(TZoomScale(TPoint(1, 1), TPoint(2, 2)));
    EXPECT_EQ(polygon.GetBounds(), TRect(50, 50, 70, 60));
    EXPECT_EQ(polygon.GetPoints().GetPoint(1), TPoint(70, 50));
}

TEST(ImageMap, WritesTheMapBlock) {
    TImageMap map;
    auto* bundle = new TAttributeBundle;
    bundle->SetText(kAttrNAME, "nav", kCopyText);
    // The bundle's NAME attribute is what the MAP tag is written with.
    map.SetAttributes(bundle);
    map.AddArea(Linked(new TRectangleShape(TRect(1, 2, 30, 40), TZoomScale()), "http://h/r"));
    TImageShape* circle = Linked(new TCircleShape(TRect(10, 10, 30, 30), TZoomScale()), "_URL_NOT_SUPPLIED_");
    circle->SetTarget(Target("main"));
    map.AddArea(circle);
    map.AddArea(Linked(new TPolygonShape(Triangle(), TZoomScale(), TPoint(0, 0)), "http://h/p"));
    map.SetDefaultURL(TURLHandle("http://h/d", nullptr));
    // Extra content is written after every area and the default, just before the closing tag.
    map.AddContent(new TMapStringContext("<!-- kept -->"));
    // Shown at 200 x 100, natural size 100 x 50: the coordinates double.
    const std::string block =
        WriteMapBlock(map, TRect(0, 0, 200, 100), TZoomScale(TPoint(200, 100), TPoint(100, 50)));
    // Areas are written in the order they were added. The "_URL_NOT_SUPPLIED_" link is written as
    // NOHREF, followed by the target. The circle (10,10,30,30) doubles to centre (40,40) with
    // radius 20. The default URL becomes a last rect covering the whole written bounds,
    // 0,0,200,100.
    EXPECT_EQ(block, "<MAP NAME=\"nav\">\n"
                     "    <AREA SHAPE=\"rect\" COORDS=\"1,4,59,80\" HREF=\"http://h/r\">\n"
                     "    <AREA SHAPE=\"circle\" COORDS=\"40,40,20\" NOHREF TARGET=\"main\">\n"
                     "    <AREA SHAPE=\"polygon\" COORDS=\"0,0,40,0,0,40\" HREF=\"http://h/p\">\n"
                     "    <AREA SHAPE=\"rect\" COORDS=\"0,0,200,100\" HREF=\"http://h/d\">\n"
                     "<!-- kept -->\n"
                     "</MAP>");
    // Past column 60 the link and the attributes start a new line.
    TImageMap wide;
    // Eight points push the COORDS text past column 60, so a newline and one space come before
    // HREF, and the area's own attributes follow the link on that new line.
    TPointList points;
    for (int i = 0; i < 8; i++)
        points.AddPoint(TPoint(100 + i, 200 + i));
    TImageShape* polygon = Linked(new TPolygonShape(points, TZoomScale(), TPoint(0, 0)), "http://h/long");
    auto* further = new TAttributeBundle;
    further->SetText(kAttrID, "x", kCopyText);
    polygon->SetAttributes(further);
    wide.AddArea(polygon);
    // A map with no NAME is written as a bare MAP tag.
    EXPECT_EQ(
        WriteMapBlock(wide, TRect(0, 0, 10, 10), TZoomScale()),
        "<MAP>\n    <AREA SHAPE=\"polygon\" COORDS=\"100,200,101,201,102,202,103,203,104,204,105,205,106,206,"
        "107,207\"\n HREF=\"http://h/long\" ID=\"x\">\n</MAP>");
    // The identity scale writes the stored coordinates.
    EXPECT_NE(WriteMapBlock(map, TRect(0, 0, 100, 50), TZoomScale()).find("COORDS=\"20,20,10\""),
              std::string::npos);
}

TEST(ImageMap, CoveringRectangleBecomesTheDefault) {
    TImageMap map;
    map.AddArea(Linked(new TCircleShape(TRect(0, 0, 10, 10), TZoomScale()), "http://h/c"));
    map.AddArea(Linked(new TRectangleShape(TRect(0, 0, 99, 50), TZoomScale()), "http://h/almost"));
    // Only a rectangle whose bounds equal the given bounds exactly is taken. Here neither the
    // circle nor the 99-wide rectangle qualifies, so null is returned and both stay.
    EXPECT_EQ(map.TakeCoveringRectangle(TRect(0, 0, 100, 50)), nullptr);
    map.AddArea(Linked(new TRectangleShape(TRect(0, 0, 100, 50), TZoomScale()), "http://h/all"));
    // The covering rectangle is removed from the map and handed to the caller, leaving two areas.
    // Its link then serves as the default, which is written last inside the MAP.
    std::unique_ptr<TImageShape> all(map.TakeCoveringRectangle(TRect(0, 0, 100, 50)));
    ASSERT_TRUE(all);
    EXPECT_EQ(map.GetAreaCount(), 2);
    map.SetDefaultURL(all->GetLink());
    const std::string block = WriteMapBlock(map, TRect(0, 0, 100, 50), TZoomScale());
    EXPECT_NE(block.find("COORDS=\"0,0,100,50\" HREF=\"http://h/all\">\n</MAP>"), std::string::npos) << block;
}

TEST(ImageMap, CopiesTakeAUniqueName) {
    TImageMap map;
    auto* bundle = new TAttributeBundle;
    bundle->SetText(kAttrNAME, "planMap3", kCopyText);
    map.SetAttributes(bundle);
    TImageShape* area = Linked(new TRectangleShape(TRect(0, 0, 5, 5), TZoomScale()), "http://h/a");
    area->SetTarget(Target("t"));
    map.AddArea(area);
    map.AddArea(Linked(new TPolygonShape(Triangle(), TZoomScale(), TPoint(0, 0)), "http://h/p"));
    map.SetDefaultTarget(Target("_top"));
    map.AddContent(new TMapStringContext("text"));

    // Copy(0) keeps the name as it is. Copy(1) takes a new name: "planMap3" drops its digits to
    // the prefix "planMap" and takes the next counter value.
    std::unique_ptr<TImageMap> same(map.Copy(0));
    ASSERT_TRUE(same->GetName());
    EXPECT_EQ(std::string(same->GetAttributes()->GetAttribute(kAttrNAME)->GetText()), "planMap3");
    std::unique_ptr<TImageMap> renamed(map.Copy(1));
    const std::string name = renamed->GetAttributes()->GetAttribute(kAttrNAME)->GetText();
    // The counter is program-wide, so only the prefix is checked, along with the name differing
    // from the original.
    CounterOf(name.c_str(), "planMap");
    EXPECT_NE(name, "planMap3");
    ASSERT_EQ(renamed->GetAreaCount(), 2);
    for (int i = 0; i < 2; i++) {
        // The copied areas are new objects, yet they compare equal, links and targets included.
        EXPECT_NE(renamed->GetArea(i), map.GetArea(i));
        EXPECT_TRUE(renamed->GetArea(i)->IsEqual(map.GetArea(i)));
    }
    EXPECT_STREQ(renamed->GetDefaultTarget()->GetText(), "_top");
    // Content is copied too; its element is cast to TMapStringContext because that is what was
    // added.
    ASSERT_EQ(renamed->GetContent()->GetCount(), 1);
    EXPECT_STREQ(static_cast<TMapStringContext*>(renamed->GetContent()->ElementAt(0))->GetRawText(), "text");
    // The original's bundle is its own.
    EXPECT_EQ(std::string(map.GetAttributes()->GetAttribute(kAttrNAME)->GetText()), "planMap3");
}

TEST(ImageMap, UniqueMapNames) {
    // Trailing digits after "Map" are dropped only when some text precedes "Map": "xMap12" and
    // "planMap3" keep their stems and "aMap" keeps itself. "Map7", "Map", "plan3", "MapX" and the
    // empty name get "Map" appended instead.
    struct Case {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"xMap12", "xMap"},  {"planMap3", "planMap"}, {"plan3", "plan3Map"},
        {"Map7", "Map7Map"}, {"Map", "MapMap"},       {"", "Map"},
        {"MapX", "MapXMap"}, {"aMap", "aMap"},
    };
    // -1 marks that no name has been made yet, so the first case sets the base that each later
    // counter must follow.
    int previous = -1;
    for (const Case& c : cases) {
        // The name is held in a unique_ptr<char[]>, which releases it with delete[].
        std::unique_ptr<char[]> unique(TImageMap::UniqueMapName(c.name));
        const int counter = CounterOf(unique.get(), c.prefix);
        // The program-wide counter goes up by one with each name.
        if (previous >= 0)
            EXPECT_EQ(counter, previous + 1) << unique.get();
        previous = counter;
        EXPECT_EQ(std::string(unique.get()), std::string(c.prefix) + std::to_string(counter));
    }
}

TEST(ImageMap, EqualAreasAndHandles) {
    TRectangleShape a(TRect(0, 0, 5, 5), TZoomScale());
    TRectangleShape b(TRect(0, 0, 5, 5), TZoomScale());
    TCircleShape c(TRect(0, 0, 5, 5), TZoomScale());
    // IsEqual compares kind, link and target: the circle with the same bounds differs, and so do
    // areas whose links or targets differ.
    EXPECT_TRUE(a.IsEqual(&b));
    EXPECT_FALSE(a.IsEqual(&c));
    b.SetLinkText("http://h/b");
    EXPECT_FALSE(a.IsEqual(&b));
    a.SetLinkText("http://h/b");
    a.SetTarget(Target("t"));
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetTarget(Target("t"));
    EXPECT_TRUE(a.IsEqual(&b));
    // Handles sit outside the corners; the first tried wins where two meet.
    const TRect bounds(10, 10, 20, 20);
    // With bounds (10,10,20,20), handles 1 to 4 are the top-left, top-right, bottom-left and
    // bottom-right corners, each answered for points just outside that corner.
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(5, 5)), 1);
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(22, 5)), 2);
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(5, 22)), 3);
    // (25,25) is still within the bottom-right handle while (26,26) is past it; (15,15), inside
    // the bounds, hits no handle.
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(25, 25)), 4);
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(15, 15)), 0);
    EXPECT_EQ(TImageShape::HitHandle(bounds, TPoint(26, 26)), 0);
}
