// Server-side map files in the NCSA and CERN forms. The sample files follow the
// formats' published descriptions: NCSA "method URL x,y x,y ..." lines and CERN
// "method (x,y) ... URL" lines, "#" comments, a default line.

#include "editor/images/map_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/preferences.h"
#include "editor/images/tests/map_test_support.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_names.h"
#include "testing/scratch_folder.h"

namespace {

// The NCSA sample with the given line end.
std::string NCSASample(const std::string& eol) {
    // The default comes before the areas, a blank line sits between the circle and the polygon,
    // and the last rectangle is tab-separated with _URL_NOT_SUPPLIED_ as its URL. The NCSA circle
    // is a centre and a point on its edge: 150,75 and 175,75 give a radius of 25.
    return "# NCSA image map for the navigation bar" + eol + "#" + eol + "default /index.html" + eol +
           "rect /one.html 0,0 100,50" + eol + "circle http://www.example.com/two.html 150,75 175,75" + eol +
           eol + "poly /three.html 10,100 60,100 35,150" + eol + "rect\t_URL_NOT_SUPPLIED_\t200,0 300,50" +
           eol;
}

// The same four areas and default in the CERN form: the circle is a centre, with spaces inside its
// parentheses, and a radius of 25, the polygon's last point continues on the next line, and the
// short keyword "rect" stands for rectangle.
std::string CERNSample(const std::string& eol) {
    return "# CERN image map" + eol + "default                        /index.html" + eol +
           "rectangle (0,0) (100,50)       /one.html" + eol +
           "circle ( 150 , 75 ) 25         http://www.example.com/two.html" + eol +
           "polygon (10,100) (60,100)" + eol + "        (35,150)               /three.html" + eol +
           "rect (200,0) (300,50) _URL_NOT_SUPPLIED_" + eol;
}

// Both samples must read to this same map, so each check holds for the NCSA and the CERN text
// alike; the default is not counted among the four areas.
void ExpectSampleAreas(const TImageMap& map) {
    ASSERT_EQ(map.GetAreaCount(), 4);
    EXPECT_EQ(map.GetArea(0)->GetShapeKind(), kRectangleShape);
    EXPECT_EQ(map.GetArea(0)->GetBounds(), TRect(0, 0, 100, 50));
    EXPECT_EQ(LinkOf(map.GetArea(0)->GetLink()), "file:///one.html");
    EXPECT_EQ(map.GetArea(1)->GetShapeKind(), kCircleShape);
    // Centre 150,75 with radius 25 gives 125..175 across and 50..100 down.
    EXPECT_EQ(map.GetArea(1)->GetBounds(), TRect(125, 50, 175, 100));
    EXPECT_EQ(LinkOf(map.GetArea(1)->GetLink()), "http://www.example.com/two.html");
    ASSERT_EQ(map.GetArea(2)->GetShapeKind(), kPolygonShape);
    // The cast rests on the shape kind asserted just above.
    const TPointList& points = static_cast<const TPolygonShape*>(map.GetArea(2))->GetPoints();
    ASSERT_EQ(points.GetCount(), 3u);
    EXPECT_EQ(points.GetPoint(2), TPoint(35, 150));
    EXPECT_EQ(map.GetArea(2)->GetBounds(), TRect(10, 100, 60, 150));
    // The _URL_NOT_SUPPLIED_ word reads as an area with no URL, not as link text.
    EXPECT_EQ(map.GetArea(3)->GetLink().GetURL(), nullptr);
    EXPECT_EQ(LinkOf(map.GetDefaultURL()), "file:///index.html");
}

}  // namespace

// Each sample is read with LF, CRLF and CR line ends, and the line end found must match the one
// used.
TEST(MapFile, ReadsBothForms) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        std::unique_ptr<TImageMap> ncsa = ReadMap(NCSASample(eol));
        // int(eol[0]) prints 10 or 13, so a failure names the line end.
        ASSERT_TRUE(ncsa) << "NCSA with line end " << int(eol[0]);
        ExpectSampleAreas(*ncsa);
        EXPECT_EQ(ncsa->GetFileLayout()->form, kNCSAMapForm);
        std::unique_ptr<TImageMap> cern = ReadMap(CERNSample(eol));
        ASSERT_TRUE(cern) << "CERN with line end " << int(eol[0]);
        ExpectSampleAreas(*cern);
        EXPECT_EQ(cern->GetFileLayout()->form, kCERNMapForm);
        // "\n" gives LF; "\r\n" has '\n' second and gives CRLF; for "\r", eol[1] is the string's
        // terminating null, so CR is chosen.
        const int code = eol[0] == '\n' ? kLFLineEnd : eol[1] == '\n' ? kCRLFLineEnd : kCRLineEnd;
        EXPECT_EQ(ncsa->GetFileLayout()->lineEnd, code);
        EXPECT_EQ(cern->GetFileLayout()->lineEnd, code);
    }
}

TEST(MapFile, UnchangedMapsRoundTripByteForByte) {
    std::vector<std::string> files;
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        files.push_back(NCSASample(eol));
        files.push_back(CERNSample(eol));
    }
    // No final line end, the default in the middle and last, two entries on one line, trailing
    // comments and blanks.
    files.push_back("rect /a.html 0,0 10,10\ndefault /d.html\ncircle /c.html 5,5 5,9");
    files.push_back("rectangle (0,0) (10,10) /a.html   \n\n# end\n\n");
    // Two areas on one line and their spacing come back as they were.
    files.push_back("rect /a.html 0,0 10,10   rect /b.html 10,10 20,20\r\ndefault /x.html\r\n");
    files.push_back("# nothing but comments\n# here\n");
    // An empty file reads to a map with nothing in it and writes back empty.
    files.push_back("");
    // Two default lines are both kept in place.
    files.push_back("default /first.html\nrect /a.html 0,0 1,1\ndefault /second.html\n");
    files.push_back("rect /a.html 0,0 1,1\ndefault _URL_NOT_SUPPLIED_\n");
    for (const std::string& file : files) {
        std::unique_ptr<TImageMap> map = ReadMap(file);
        ASSERT_TRUE(map) << file;
        const TMapFileLayout* layout = map->GetFileLayout();
        // Writing with the layout's own line end and form lets the writer reuse the text each line
        // was read from.
        EXPECT_EQ(WriteMap(*map, layout->lineEnd, layout->form), file);
        // Copies keep the file's text too.
        std::unique_ptr<TImageMap> copy(map->Copy(0));
        EXPECT_EQ(WriteMap(*copy, layout->lineEnd, layout->form), file);
    }
}

TEST(MapFile, ChangedLinksKeepFormAndLineEnds) {
    for (const char* eol : {"\n", "\r\n"}) {
        for (int cern = 0; cern < 2; cern++) {
            const std::string file = cern ? CERNSample(eol) : NCSASample(eol);
            std::unique_ptr<TImageMap> map = ReadMap(file);
            ASSERT_TRUE(map);
            map->GetArea(0)->SetLinkText("/moved/one.html");
            map->SetDefaultURL(TURLHandle("http://www.example.com/home.html", nullptr));
            const TMapFileLayout* layout = map->GetFileLayout();
            const std::string written = WriteMap(*map, layout->lineEnd, layout->form);
            std::string expected = file;
            // 9 and 11 are the lengths of "/one.html" and "/index.html"; find takes the first
            // occurrence, which in both samples is the rectangle's line and the default's line.
            expected.replace(expected.find("/one.html"), 9, "file:///moved/one.html");
            expected.replace(expected.find("/index.html"), 11, "http://www.example.com/home.html");
            EXPECT_EQ(written, expected);
            // Detection on the written text must give back the same form and line end, so a later
            // read keeps them.
            EXPECT_EQ(DetectMapFormat(written.data(), written.size()), layout->form);
            EXPECT_EQ(DetectLineEnd(written.data(), written.size()), layout->lineEnd);
            std::unique_ptr<TImageMap> again = ReadMap(written);
            ASSERT_TRUE(again);
            EXPECT_EQ(LinkOf(again->GetArea(0)->GetLink()), "file:///moved/one.html");
            EXPECT_EQ(LinkOf(again->GetDefaultURL()), "http://www.example.com/home.html");
        }
    }
}

TEST(MapFile, RemovedAreasAndDefaultLeaveTheRest) {
    const std::string file = NCSASample("\r\n");
    std::unique_ptr<TImageMap> map = ReadMap(file);
    ASSERT_TRUE(map);
    TImageShape* circle = map->GetArea(1);
    // After Remove the list no longer holds the circle, so the test deletes it itself.
    map->GetAreas().Remove(circle);
    delete circle;
    // An empty handle clears the default, and its line is dropped.
    map->SetDefaultURL(TURLHandle());
    const std::string written = WriteMap(*map, kCRLFLineEnd, kNCSAMapForm);
    std::string expected = file;
    // Only the default's and the circle's lines go; the comments, the blank line and the other
    // areas stay byte for byte.
    expected.erase(expected.find("default"), strlen("default /index.html\r\n"));
    expected.erase(expected.find("circle"),
                   strlen("circle http://www.example.com/two.html 150,75 175,75\r\n"));
    EXPECT_EQ(written, expected);
}

TEST(MapFile, ReshapedAndNewAreasUseTheWritersLayout) {
    std::unique_ptr<TImageMap> map = ReadMap("rect /a.html 0,0 10,10\nrect /b.html 0,0 5,5\n");
    ASSERT_TRUE(map);
    // The reshaped second area is written anew, its keyword padded to ten columns, while the
    // untouched first line keeps its text.
    map->GetArea(1)->SetBounds(TRect(1, 2, 3, 4), TZoomScale());
    // Bounds 0,0 to 20,20 make centre 10,10 and radius 10, written in NCSA as the centre and the
    // point 20,10.
    auto* added = new TCircleShape(TRect(0, 0, 20, 20), TZoomScale());
    added->SetLinkText("http://x.example/c.html");
    map->AddArea(added);
    EXPECT_EQ(WriteMap(*map, kLFLineEnd, kNCSAMapForm),
              "rect /a.html 0,0 10,10\nrect      file:///b.html 1,2 3,4\ncircle    http://x.example/c.html "
              "10,10 20,10\n");
    // Another form or line end writes every line anew.
    EXPECT_EQ(WriteMap(*map, kCRLFLineEnd, kNCSAMapForm),
              "rect      file:///a.html 0,0 10,10\r\nrect      file:///b.html 1,2 3,4\r\n"
              "circle    http://x.example/c.html 10,10 20,10\r\n");
}

TEST(MapFile, WriterLineLayouts) {
    TImageMap map;
    auto* rect = new TRectangleShape(TRect(1, 2, 30, 40), TZoomScale());
    rect->SetLinkText("http://h/r");
    map.AddArea(rect);
    auto* circle = new TCircleShape(TRect(10, 10, 30, 30), TZoomScale());
    circle->SetLinkText("_URL_NOT_SUPPLIED_");
    map.AddArea(circle);
    TPointList points;
    for (int i = 0; i < 5; i++)
        points.AddPoint(TPoint(i * 10, i));
    auto* poly = new TPolygonShape(points, TZoomScale(), TPoint(0, 0));
    poly->SetLinkText("http://h/p");
    map.AddArea(poly);
    map.SetDefaultURL(TURLHandle("http://h/d", nullptr));
    EXPECT_EQ(WriteMap(map, kLFLineEnd, kCERNMapForm), "rectangle (1,2) (30,40)" + std::string(17, ' ') +
                                                           "http://h/r\n"
                                                           "circle    (20,20) 10" +
                                                           std::string(20, ' ') +
                                                           "_URL_NOT_SUPPLIED_\n"
                                                           "polygon   (0,0) (10,1)\n"
                                                           "          (20,2) (30,3)\n"
                                                           "          (40,4)" +
                                                           std::string(31 - 7, ' ') +
                                                           "http://h/p\n"
                                                           "default   " +
                                                           std::string(30, ' ') + "http://h/d\n");
    // In NCSA the URL follows the padded keyword and the coordinates follow the URL; the circle
    // from bounds 10,10 to 30,30 is centre 20,20 and the point 30,20.
    EXPECT_EQ(WriteMap(map, kCRLineEnd, kNCSAMapForm), "rect      http://h/r 1,2 30,40\r"
                                                       "circle    _URL_NOT_SUPPLIED_ 20,20 30,20\r"
                                                       "poly      http://h/p 0,0 10,1 20,2 30,3 40,4\r"
                                                       "default   http://h/d\r");
    // What the writer writes reads back to the same areas, in both forms.
    for (int form : {kCERNMapForm, kNCSAMapForm}) {
        // CRLF differs from both line ends above, so every line is laid out afresh before the read
        // back.
        const std::string written = WriteMap(map, kCRLFLineEnd, form);
        std::unique_ptr<TImageMap> back = ReadMap(written);
        ASSERT_TRUE(back) << written;
        ASSERT_EQ(back->GetAreaCount(), 3);
        for (int i = 0; i < 3; i++)
            EXPECT_TRUE(back->GetArea(i)->IsEqual(map.GetArea(i))) << i << " in " << written;
        EXPECT_EQ(back->GetDefaultURL(), map.GetDefaultURL());
        // A map read from the writer's text writes the same text again.
        EXPECT_EQ(WriteMap(*back, kCRLFLineEnd, form), written);
    }
}

TEST(MapFile, OnlyADefaultWritesOneLine) {
    TImageMap map;
    map.SetDefaultURL(TURLHandle("http://h/d", nullptr));
    EXPECT_EQ(WriteMap(map, kLFLineEnd, kNCSAMapForm), "default   http://h/d\n");
    // Without codes the "Line Break" and "Map Format" preferences choose.
    const int32_t lineBreak = gPreferences.lineBreak, mapFormat = gPreferences.mapFormat;
    gPreferences.lineBreak = kCRLineEnd;
    gPreferences.mapFormat = kCERNMapForm;
    // With 0 for both codes the CR line end and the CERN form come from the preferences just set,
    // hence the 30 spaces to column 40.
    EXPECT_EQ(WriteMap(map, 0, 0), "default   " + std::string(30, ' ') + "http://h/d\r");
    // gPreferences is global, so the saved values are put back for the tests that follow.
    gPreferences.lineBreak = lineBreak;
    gPreferences.mapFormat = mapFormat;
}

TEST(MapFile, ReaderEdgeCases) {
    std::unique_ptr<TImageMap> map = ReadMap("rect /a.html 0,0 10,10");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetAreaCount(), 1);
    EXPECT_EQ(map->GetArea(0)->GetBounds(), TRect(0, 0, 10, 10));
    // The link holds the text as written, "/a.html", with no target.
    EXPECT_EQ(map->GetArea(0)->GetLink(), TURLHandle("/a.html", nullptr));
    // Three characters decide the keyword.
    map = ReadMap("rectangle /a.html 0,0 10,10");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetArea(0)->GetBounds(), TRect(0, 0, 10, 10));
    // A "(" on the first line that is no comment makes the file CERN throughout.
    EXPECT_FALSE(ReadMap("rectangle (0,0) (5,5) /a.html\nrect /b.html 0,0 10,10\n"));
    // A "(" inside a comment line does not make the file CERN.
    map = ReadMap("# (comment)\nrect /b.html 0,0 10,10\n");
    ASSERT_TRUE(map);
    map = ReadMap("circle /c.html 50,50 53,54");
    ASSERT_TRUE(map);
    // From 50,50 to 53,54 is hypot(3, 4) = 5, so the bounds run 45..55.
    EXPECT_EQ(map->GetArea(0)->GetBounds(), TRect(45, 45, 55, 55));
    // "default" as the last word: no default; the areas before it stay.
    map = ReadMap("rect /a.html 0,0 10,10\ndefault");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetAreaCount(), 1);
    EXPECT_EQ(map->GetDefaultURL().GetURL(), nullptr);
    // A default followed only by spaces, a line end and a tab is as good as none.
    map = ReadMap("rect /a.html 0,0 10,10\ndefault \n\t ");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetDefaultURL().GetURL(), nullptr);
    // Parse errors.
    for (const char* bad :
         {"square /a.html 0,0 1,1", "rect /a.html 0;0 1,1", "rect /a.html", "rect", "circle (1,1) 5",
          "rectangle (1,1) (2,2)", "rect /a.html 0,0 x,1", "polygon /a.html", "poly /a.html"}) {
        EXPECT_FALSE(ReadMap(bad)) << bad;
    }
}

TEST(MapFile, CommentLineAloneKeepsTheNextLine) {
    // A "#" line ends at its own line end: the line after it is an area, not part of it.
    std::unique_ptr<TImageMap> map = ReadMap("#\nrect /a.html 0,0 10,10\n#\r\ncircle /c.html 5,5 5,9\n");
    ASSERT_TRUE(map);
    // Both areas are found whether the "#" line ends in LF or CRLF.
    EXPECT_EQ(map->GetAreaCount(), 2);
}

TEST(MapFile, DefaultWithTargetParsesBack) {
    TImageMap map;
    map.SetDefaultURL(TURLHandle("http://h/d.html", nullptr));
    auto* target = new TAttribute(kAttrTARGET);
    target->SetText("main frame", kCopyText);
    map.SetDefaultTarget(target);
    auto* rect = new TRectangleShape(TRect(0, 0, 4, 4), TZoomScale());
    rect->SetLinkText("http://h/r.html");
    map.AddArea(rect);
    for (int form : {kCERNMapForm, kNCSAMapForm}) {
        const std::string written = WriteMap(map, kLFLineEnd, form);
        // The target follows the default URL as TARGET="..." in quotes, since "main frame" holds a
        // space.
        EXPECT_NE(written.find("http://h/d.html TARGET=\"main frame\"\n"), std::string::npos) << written;
        std::unique_ptr<TImageMap> back = ReadMap(written);
        ASSERT_TRUE(back) << written;
        EXPECT_EQ(back->GetAreaCount(), 1);
        EXPECT_EQ(back->GetDefaultURL(), map.GetDefaultURL());
        ASSERT_TRUE(back->GetDefaultTarget());
        EXPECT_STREQ(back->GetDefaultTarget()->GetText(), "main frame");
        EXPECT_EQ(WriteMap(*back, kLFLineEnd, form), written);
        // A changed target is written anew, the rest of the file kept.
        auto* other = new TAttribute(kAttrTARGET);
        other->SetText("_top", kCopyText);
        back->SetDefaultTarget(other);
        std::string expected = written;
        // 10 is the length of "main frame"; only the target's text changes in the expected file.
        expected.replace(expected.find("main frame"), 10, "_top");
        EXPECT_EQ(WriteMap(*back, kLFLineEnd, form), expected);
    }
    // Unquoted, and followed by more lines.
    std::unique_ptr<TImageMap> back = ReadMap("default /d.html target=_blank\nrect /a.html 0,0 1,1\n");
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->GetDefaultTarget());
    EXPECT_STREQ(back->GetDefaultTarget()->GetText(), "_blank");
    EXPECT_EQ(back->GetAreaCount(), 1);
    // A quote that never closes on its line is refused.
    EXPECT_FALSE(ReadMap("default /d.html TARGET=\"open\nrect /a.html 0,0 1,1\n"));
}

TEST(MapFile, LongNCSAPolygonsAreReadWholeAndRefusedCleanlyOnWrite) {
    std::string file = "poly /p.html";
    for (int i = 0; i < 150; i++)
        file += " " + std::to_string(i) + "," + std::to_string(i % 7);
    file += "\nrect /r.html 0,0 1,1\n";
    std::unique_ptr<TImageMap> map = ReadMap(file);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetAreaCount(), 2);
    EXPECT_EQ(static_cast<TPolygonShape*>(map->GetArea(0))->GetPoints().GetCount(), 150u);
    // Unchanged, it is the file's own text and goes back as it was.
    EXPECT_EQ(WriteMap(*map, kLFLineEnd, kNCSAMapForm), file);
    // Written anew in the NCSA form it is refused before anything is written.
    TOutputStream out(new TMemoryBuffer(64));
    try {
        // CRLF differs from the file's LF, so the polygon must be laid out anew in NCSA, which is
        // refused.
        map->WriteServerMap(&out, kCRLFLineEnd, kNCSAMapForm);
        ADD_FAILURE() << "no refusal";
    } catch (long code) {
        EXPECT_EQ(code, kThrownUnsupportedOrOutOfRange);
    }
    // The refusal comes before any byte reaches the stream.
    EXPECT_EQ(out.GetPosition(), 0);
    // The CERN form has no such limit.
    std::unique_ptr<TImageMap> cern = ReadMap(WriteMap(*map, kLFLineEnd, kCERNMapForm));
    ASSERT_TRUE(cern);
    EXPECT_EQ(static_cast<TPolygonShape*>(cern->GetArea(0))->GetPoints().GetCount(), 150u);
}

TEST(MapFile, FileIsWrittenThroughATemporaryFile) {
    ScratchFolder folder;
    const std::string path = folder.Path("nav.map");
    const std::string old = "rect /old.html 0,0 1,1\n";
    ScratchFolder::Put(path, old);
    TImageMap map;
    TPointList points;
    // 101 points are enough for the NCSA writer to refuse the polygon, as the catch below expects.
    for (int i = 0; i < 101; i++)
        points.AddPoint(TPoint(i, i * 2));
    map.AddArea(new TPolygonShape(points, TZoomScale(), TPoint(0, 0)));
    try {
        WriteMapFile(map, path.c_str(), kLFLineEnd, kNCSAMapForm);
        ADD_FAILURE() << "no refusal";
    } catch (long code) {
        EXPECT_EQ(code, kThrownUnsupportedOrOutOfRange);
    }
    // The refused write leaves the old file's contents as they were.
    EXPECT_EQ(ScratchFolder::Contents(path), old);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file();
    // Only nav.map remains in the folder: no temporary file is left behind.
    EXPECT_EQ(files, 1);
    // Written whole, the new map takes the file's place.
    EXPECT_EQ(WriteMapFile(map, path.c_str(), kLFLineEnd, kCERNMapForm), 0);
    std::unique_ptr<TImageMap> back = ReadMap(ScratchFolder::Contents(path));
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<TPolygonShape*>(back->GetArea(0))->GetPoints().GetCount(), 101u);
}

TEST(MapFile, HostileInputIsRefused) {
    // A 20-digit coordinate is refused.
    EXPECT_FALSE(ReadMap("rect /a.html 0,0 99999999999999999999,1"));
    // Coordinates run from -65535 to 65535: 65536 is refused, while the line below, at the limits,
    // is read.
    EXPECT_FALSE(ReadMap("rect /a.html 0,0 65536,1"));
    EXPECT_TRUE(ReadMap("rect /a.html -65535,0 65535,1"));
    // Input longer than kMostMapFileBytes is refused even when it is only spaces.
    EXPECT_FALSE(ReadMap(std::string(kMostMapFileBytes + 1, ' ')));
    // A URL of 2048 characters, "/" and 2047 letters, is refused; 2047 characters are read.
    EXPECT_FALSE(ReadMap("rect /" + std::string(2047, 'a') + " 0,0 1,1"));
    EXPECT_TRUE(ReadMap("rect /" + std::string(2046, 'a') + " 0,0 1,1"));
    std::string many = "poly /p.html";
    // The loop runs from 0 to kMostMapPolygonPoints inclusive, so the polygon has one point more
    // than the limit.
    for (unsigned long i = 0; i <= kMostMapPolygonPoints; i++)
        many += " 1,2";
    EXPECT_FALSE(ReadMap(many));
    // Every cut of a good file reads or is refused, never more.
    const std::string file = CERNSample("\r\n") + NCSASample("\n");
    // The result of each prefix is not checked; each ReadMap call only has to return.
    for (size_t n = 0; n <= file.size(); n++)
        ReadMap(file.substr(0, n));
    std::string binary(3000, '\0');
    for (size_t i = 0; i < binary.size(); i++)
        binary[i] = char(i * 131 + 7);
    EXPECT_FALSE(ReadMap(binary));
}

TEST(MapFile, FormAndLineEndDetection) {
    // Empty input counts as NCSA, and an empty buffer gives CR as its line end.
    EXPECT_EQ(DetectMapFormat("", 0), kNCSAMapForm);
    const std::string comment = "#(x)\nrect /a 0,0 1,1\n";
    EXPECT_EQ(DetectMapFormat(comment.data(), comment.size()), kNCSAMapForm);
    // A line longer than 1,999 characters is looked at in pieces.
    const std::string longLine = "#" + std::string(2100, 'x') + "(\n";
    // The "(" lies past the first piece, in a piece that does not start with "#", so it counts and
    // the form is CERN.
    EXPECT_EQ(DetectMapFormat(longLine.data(), longLine.size()), kCERNMapForm);
    EXPECT_EQ(DetectLineEnd("", 0), kCRLineEnd);
    EXPECT_EQ(DetectLineEnd("a\nb\nc", 5), kLFLineEnd);
    // The first block with a CR decides, whatever LF came before.
    EXPECT_EQ(DetectLineEnd("a\nb\r\n", 5), kCRLFLineEnd);
    EXPECT_EQ(DetectLineEnd("a\r\nb", 4), kCRLFLineEnd);
    // An LF next to the CR on either side makes the line end CRLF.
    EXPECT_EQ(DetectLineEnd("a\n\rb", 4), kCRLFLineEnd);
    // A CR followed by another character is CR, whatever LF follows later.
    EXPECT_EQ(DetectLineEnd("a\rb\n", 4), kCRLineEnd);
    // Only the characters of the block are looked at: a CR that ends a block is alone.
    std::string edge(999, 'x');
    edge += "\r\n";
    // The CR is the block's 1000th character, so the LF after it is never seen and the result is
    // CR.
    EXPECT_EQ(DetectLineEnd(edge.data(), edge.size()), kCRLineEnd);
    // The stream forms rewind.
    std::unique_ptr<TInputStream> stream = StreamOver("rectangle (0,0) (1,1) /a\r\n");
    EXPECT_EQ(DetectMapFormat(stream.get()), kCERNMapForm);
    EXPECT_EQ(DetectLineEnd(stream.get()), kCRLFLineEnd);
    // After both detections the stream is back at its start, so the next character is the first
    // 'r'.
    EXPECT_EQ(stream->GetChar(), 'r');
}
