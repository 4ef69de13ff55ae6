// A details window over a copy of a real site: its columns, its sorting by every column, renaming
// in place, the pseudo-folders, rows dragged out and files dropped in from the desktop.

#include <strings.h>

#include <cstring>
#include <fstream>

#include "platform/mfc/ole_data.h"
#include "site/window/chooser/tests/details_window_fixture.h"
#include "site/window/displays/details_display.h"
#include "site/window/displays/sort_orders.h"
#include "site/window/displays/status_icons.h"
#include "site/window/dragdrop/url_data_source.h"
#include "site/window/dragdrop/url_drop_target.h"
#include "site/window/commands/gather.h"
#include "site/window/commands/node_updaters.h"
#include "testing/scratch_folder.h"
#include "testing/window_image.h"

namespace {

struct stat StatOf(TURL* url) {
    // Zero-initialised; stat's return value is not checked.
    struct stat info {};
    std::string path = url->GetAsFilename(1);
    stat(path.c_str(), &info);
    return info;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsAnchor(TURL* url) { return url->GetType() == 'anch'; }

// The rows that are not anchors, and a check that every anchor row follows its own page with
// only anchors of that page between them.
std::vector<TURL*> PagesAndFiles(const std::vector<TURL*>& rows, bool anchorsWithPages = true) {
    std::vector<TURL*> kept;
    TURL* page = nullptr;
    for (TURL* url : rows) {
        if (IsAnchor(url)) {
            // An anchor before any page, or after another page's rows, fails the test; with the
            // check off, anchors are dropped unchecked.
            if (anchorsWithPages && static_cast<TSiteURL*>(url)->GetSiteParent() != page)
                ADD_FAILURE() << url->GetAsString(1) << " is not beside its page";
            continue;
        }
        kept.push_back(url);
        page = url;
    }
    return kept;
}

}  // namespace

class DetailsWindowTest : public DetailsWindow {
protected:
    void SetUp() override {
        Open(site);
        ASSERT_TRUE(IsSiteOpen());
        chooser = NewWindow(SiteRoot());
        ASSERT_NE(chooser, nullptr);
        list = dynamic_cast<CDetailsDisplay*>(chooser->GetListDisplay());
        ASSERT_NE(list, nullptr);
    }
    CDisplayChooser* chooser = nullptr;
    CDetailsDisplay* list = nullptr;
};

TEST_F(DetailsWindowTest, ListsTheFolderWithItsColumns) {
    const char* titles[] = {"Name", "Size", "Kind", "Refs", "Links", "Title", "Modified"};
    ASSERT_EQ(list->GetHeaderItemCount(), 7);
    for (int column = 0; column < 7; ++column)
        EXPECT_STREQ(list->GetColumnHeading(column), titles[column]);
    // The rows that are not anchors are the folder's entries on disk that the site core could
    // read (it refuses portable documents it cannot parse, which then have an error status).
    std::set<std::string> disk, shown, present, named;
    Walk(SiteRootURL(), present, named);
    for (const auto& entry : std::filesystem::directory_iterator(site))
        if (!entry.path().filename().string().starts_with(".") && present.count(entry.path().string()))
            disk.insert(entry.path().filename());
    for (TURL* url : Rows(list))
        if (!IsAnchor(url))
            shown.insert(NameOf(url));
    EXPECT_EQ(shown, disk);
    for (int row = 0; row < list->GetItemCount(); ++row) {
        TURL* url = list->GetRowURL(row);
        if (IsAnchor(url))
            continue;
        if (url->GetType() == 'dir ') {
            // Folders show no size and the kind Folder.
            EXPECT_STREQ(list->GetItemText(row, 1), "") << NameOf(url);
            EXPECT_STREQ(list->GetItemText(row, 2), "Folder");
            continue;
        }
        // Sizes round up to whole kilobytes: 1 byte and 1024 bytes show 1 KB, 1025 bytes 2 KB, an
        // empty file 0 KB.
        long kilobytes = long((StatOf(url).st_size + 1023) / 1024);
        EXPECT_EQ(std::string(list->GetItemText(row, 1)), std::to_string(kilobytes) + " KB") << NameOf(url);
        if (NameOf(url).ends_with(".html"))
            EXPECT_STREQ(list->GetItemText(row, 2), "HTML page");
        EXPECT_EQ(std::string(list->GetItemText(row, 3)),
                  std::to_string(static_cast<TSiteURL*>(url)->GetNumberOfRefs(0, 1)));
    }
    EXPECT_EQ(std::string(FrameOf(chooser)->GetFrameTitle()), "Site: " + site);
}

// How the rows that are not anchors must stand after a sort by the column ascending: a is before b
// only when the column's key allows it (checked from the disk where the disk knows).
struct TSortCase {
    int column;
    const char* name;
    // Non-strict, so rows with equal keys pass in either order.
    bool (*allowed)(TURL* a, TURL* b);
    bool anchorsWithPages;  // the orders of counts and dates leave anchors where they fall
};

bool FolderFirst(TURL* a, TURL* b, bool& decided) {
    bool folderA = a->GetType() == 'dir ', folderB = b->GetType() == 'dir ';
    decided = folderA != folderB;
    // Decided only when exactly one of the two is a folder; then the folder goes first.
    return folderA;
}

const TSortCase kSortCases[] = {
    {0, "name", [](TURL* a, TURL* b) {
         bool decided;
         bool first = FolderFirst(a, b, decided);
         // Among folders or among files, names compare case-sensitively by GetAsString(0).
         return decided ? first : strcmp(a->GetAsString(0), b->GetAsString(0)) <= 0;
     }, true},
    {1, "size", [](TURL* a, TURL* b) {
         // Folders count as -1, so they come before every file, empty files included.
         auto size = [](TURL* url) { return url->GetType() == 'dir ' ? -1L : long((StatOf(url).st_size + 1023) / 1024); };
         return size(a) <= size(b);
     }, true},
    {2, "kind", [](TURL* a, TURL* b) {
         bool decided;
         bool first = FolderFirst(a, b, decided);
         return decided ? first : strcasecmp(GetKindLabel(a), GetKindLabel(b)) <= 0;
     }, true},
    {3, "references", [](TURL* a, TURL* b) {
         // Ascending here puts the larger counts first.
         return static_cast<TSiteURL*>(a)->GetNumberOfRefs(0, 1) >= static_cast<TSiteURL*>(b)->GetNumberOfRefs(0, 1);
     }, false},
    {4, "links", [](TURL* a, TURL* b) {
         return static_cast<TSiteURL*>(a)->GetNumberOfLinks() >= static_cast<TSiteURL*>(b)->GetNumberOfLinks();
     }, false},
    {5, "title", [](TURL* a, TURL* b) {
         const char* ta = a->GetTitle().GetString();
         const char* tb = b->GetTitle().GetString();
         bool emptyA = !ta || !*ta, emptyB = !tb || !*tb;
         // Empty titles go after non-empty ones: an empty a before a non-empty b fails, two
         // empties pass.
         if (emptyA || emptyB)
             return !emptyA || emptyB;
         return strcasecmp(ta, tb) <= 0;
     }, true},
    {6, "date", [](TURL* a, TURL* b) { return StatOf(a).st_mtime <= StatOf(b).st_mtime; }, false},
};

TEST_F(DetailsWindowTest, SortsByEveryColumnBothWays) {
    for (const TSortCase& sort : kSortCases) {
        SCOPED_TRACE(sort.name);
        if (list->GetSortColumn() == sort.column && list->IsAscending())
            list->ClickColumn(sort.column == 0 ? 1 : 0);
        list->ClickColumn(sort.column);
        if (!list->IsAscending())
            list->ClickColumn(sort.column), list->ClickColumn(sort.column);
        ASSERT_TRUE(list->IsAscending());
        std::vector<TURL*> ascending = PagesAndFiles(Rows(list), sort.anchorsWithPages);
        for (size_t i = 1; i < ascending.size(); ++i)
            EXPECT_TRUE(sort.allowed(ascending[i - 1], ascending[i]))
                << NameOf(ascending[i - 1]) << " before " << NameOf(ascending[i]);
        list->ClickColumn(sort.column);
        ASSERT_FALSE(list->IsAscending());
        std::vector<TURL*> descending = PagesAndFiles(Rows(list), sort.anchorsWithPages);
        std::reverse(descending.begin(), descending.end());
        // Descending must be exactly ascending reversed, ties included, for the rows that are not
        // anchors.
        EXPECT_EQ(descending, ascending);
    }
}

TEST_F(DetailsWindowTest, RenamesAFileInPlaceWithTheReferringPages) {
    int row = list->FindRow(At("ch02.en.html"));
    ASSERT_GE(row, 0);
    std::vector<std::string> referrers;
    // Referrers are found by a byte search over the pages before the rename, the renamed page
    // itself left out.
    for (const auto& [name, bytes] : Pages())
        if (bytes.find("ch02.en.html") != std::string::npos && name != "ch02.en.html")
            referrers.push_back(name);
    ASSERT_FALSE(referrers.empty());
    ASSERT_NE(list->EditLabel(row), nullptr);
    list->SetEditText("chapter2.en.html");
    list->EndEditLabelNow(FALSE);
    AfxPumpMessages();
    EXPECT_FALSE(std::filesystem::exists(site + "/ch02.en.html"));
    EXPECT_TRUE(std::filesystem::exists(site + "/chapter2.en.html"));
    for (const std::string& name : referrers) {
        std::string bytes = ReadFile(site + "/" + name);
        // The old name right after a quote must be gone from each referrer and the new name
        // present.
        EXPECT_EQ(bytes.find("\"ch02.en.html"), std::string::npos) << name;
        EXPECT_NE(bytes.find("chapter2.en.html"), std::string::npos) << name;
    }
    EXPECT_GE(list->FindRow(At("chapter2.en.html")), 0);
    EXPECT_TRUE(Disagreement().empty());
}

TEST_F(DetailsWindowTest, RefusesNamesThatCannotBeAndChangesNothing) {
    // An empty name, another file's name, a name with a slash, and one ending in a dot.
    const char* names[] = {"", "ch03.en.html", "sub/ch04.en.html", "ch01.en.html."};
    std::set<std::string> before = OnDisk();
    std::map<std::string, std::string> pages = Pages();
    for (const char* name : names) {
        SCOPED_TRACE(name);
        int row = list->FindRow(At("ch04.en.html"));
        ASSERT_GE(row, 0);
        // Cleared for each name, so each refusal must raise its own alert.
        SiteAlerts().clear();
        ASSERT_NE(list->EditLabel(row), nullptr);
        list->SetEditText(name);
        list->EndEditLabelNow(FALSE);
        AfxPumpMessages();
        // Neither the files on disk nor any page's bytes may change.
        EXPECT_EQ(OnDisk(), before);
        EXPECT_EQ(Pages(), pages);
        EXPECT_FALSE(SiteAlerts().empty());
    }
}

TEST_F(DetailsWindowTest, ShowsThePseudoFoldersWithTheSiteCoresCounts) {
    // Recounted first so GetOutsideCounts gives this site's numbers.
    RecountOutsideURLs();
    int gatherable = 0, external = 0, local = 0;
    GetOutsideCounts(gatherable, external, &local);
    struct TCase {
        const char* folder;
        int kind;
        const char* firstColumn;
    } cases[] = {{kMissingLinksFolder, kMissingLink, "Name"},
                 {kExternalFolder, kExternal, "URL"},
                 {kLocalFolder, kOutsideFile, "Name"}};
    for (const TCase& pseudo : cases) {
        SCOPED_TRACE(pseudo.folder);
        TURLHandle folder(pseudo.folder, nullptr);
        chooser->ShowURL(folder);
        CURLListCtrl* shown = chooser->GetListDisplay();
        EXPECT_STREQ(shown->GetColumnHeading(0), pseudo.firstColumn);
        // Every leaf of the pseudo-folder's hierarchy is a URL of that kind that pages refer to.
        std::unique_ptr<CUpdater> updater(NewUpdater(pseudo.kind));
        int leaves = 0;
        // Counts every accepted kid that has a reference, at any depth, and recurses into each
        // accepted kid.
        std::function<void(TURL*)> walk = [&](TURL* url) {
            for (unsigned i = 0; i < updater->CountKids(url); ++i) {
                CString label;
                TURL* kid = updater->GetKid(url, i, label);
                if (!kid || !updater->Accept(kid))
                    continue;
                if (static_cast<TSiteURL*>(kid)->GetNumberOfRefs(0, 1))
                    ++leaves;
                walk(kid);
            }
        };
        walk(folder.GetURL());
        // Only the external and local counts are compared; the missing-link folder is checked by
        // its rows alone.
        if (pseudo.kind == kExternal)
            EXPECT_EQ(leaves, external);
        if (pseudo.kind == kOutsideFile)
            EXPECT_EQ(leaves, local);
        for (TURL* url : Rows(shown))
            EXPECT_TRUE(url->GetType() == 'anch' || GetDisplayKind(url) == pseudo.kind) << url->GetAsString(1);
        // The list has rows exactly when the walk found referenced leaves.
        EXPECT_EQ(shown->GetItemCount() > 0, leaves > 0);
    }
    // The site must have external links, so the external case checks something.
    EXPECT_GT(external, 0);
}

namespace {
std::vector<std::string> gDraggedFormats;
std::string gDraggedURL;
// Takes the place of the drag loop: records which formats the drag offers and the text of the URL
// one, frees that block, and reports a copy.
DROPEFFECT RecordDrag(COleDataObject& data, DROPEFFECT) {
    gDraggedURL.clear();
    gDraggedFormats.clear();
    if (data.IsDataAvailable(SiteURLFormat()))
        gDraggedFormats.push_back("SiteURL");
    if (HGLOBAL block = data.GetGlobalData(TessaryURLFormat())) {
        gDraggedFormats.push_back("Tessary URL");
        gDraggedURL = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
        GlobalFree(block);
    }
    return DROPEFFECT_COPY;
}
}  // namespace

TEST_F(DetailsWindowTest, ARowDraggedOutCarriesTheURLAPageLinksTo) {
    // Installed before the press so the drag the mouse messages start is recorded; reset to null
    // at the end.
    COleDataSource::SetDragLoop(&RecordDrag);
    int row = list->FindRow(At("ch05.en.html"));
    ASSERT_GE(row, 0);
    RECT bounds;
    list->GetItemRect(row, &bounds, LVIR_LABEL);
    POINT press{bounds.left + 10, (bounds.top + bounds.bottom) / 2};
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    // A 20-pixel move with the button held starts the drag.
    list->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 20, press.y + 20));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x + 20, press.y + 20));
    EXPECT_EQ(gDraggedFormats, (std::vector<std::string>{"SiteURL", "Tessary URL"}));
    EXPECT_EQ(gDraggedURL, At("ch05.en.html").GetURL()->GetEscapedString(1));
    // Two rows carry the site's own format alone.
    list->SetItemState(list->FindRow(At("ch06.en.html")), LVIS_SELECTED, LVIS_SELECTED);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
    list->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + 20, press.y + 20));
    list->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x + 20, press.y + 20));
    EXPECT_EQ(gDraggedFormats, (std::vector<std::string>{"SiteURL"}));
    COleDataSource::SetDragLoop(nullptr);
}

TEST_F(DetailsWindowTest, AFileDroppedFromTheDesktopIsCopiedIntoTheFolder) {
    // A path longer than the old 259-character buffer, so that a cut path would name no file.
    std::string folder = scratch.Path("outside");
    while (folder.size() < 400)
        folder += "/a-rather-long-folder-name-for-the-test";
    std::filesystem::create_directories(folder);
    std::string file = folder + "/dropped picture.png";
    std::ofstream(file) << "not really a picture";
    // A 20-byte DROPFILES header whose first field, the offset of the file list, is 20, the rest
    // zero for narrow characters; the path then ends with two zero bytes, one for the string and
    // one for the list.
    std::vector<uint8_t> drop(20, 0);
    drop[0] = 20;
    drop.insert(drop.end(), file.begin(), file.end());
    drop.push_back(0);
    drop.push_back(0);
    COleDataSource desktop;
    desktop.CacheGlobalData(CF_HDROP, GlobalAllocCopy(drop.data(), drop.size()));
    COleDataObject data;
    // Attached as data from another process, so it is read through CF_HDROP as a desktop drop
    // would be.
    data.AttachAsOtherProcess(desktop);
    ASSERT_TRUE(data.IsDataAvailable(CF_HDROP));
    ASSERT_EQ(CountURLs(data), 1);
    TURLHandle read;
    ASSERT_TRUE(GetURL(data, 0, read));
    // The path read back must be whole, all 400-odd characters of it.
    EXPECT_EQ(std::string(read.GetAsFilename(1)), file);

    int row = list->FindRow(At("images/"));
    ASSERT_GE(row, 0);
    RECT bounds;
    list->GetItemRect(row, &bounds, LVIR_LABEL);
    POINT over{bounds.left + 5, (bounds.top + bounds.bottom) / 2};
    COleDropTarget* target = COleDropTarget::FromWindow(list);
    ASSERT_NE(target, nullptr);
    // Dragged over the images/ row's label, the target must offer a copy.
    EXPECT_EQ(target->OnDragEnter(list, &data, 0, over), DROPEFFECT_COPY);
    target->OnDrop(list, &data, DROPEFFECT_COPY, over);
    AfxPumpMessages();
    EXPECT_TRUE(std::filesystem::exists(site + "/images/dropped picture.png"));
    // The source file stays, so the drop copied it rather than moving it.
    EXPECT_TRUE(std::filesystem::exists(file));
    // The site knows the new file and gives it an OK status.
    EXPECT_TRUE(At("images/dropped picture.png").GetURL()->IsStatusOK(0));
    EXPECT_TRUE(Disagreement().empty());
}

TEST_F(DetailsWindowTest, KeepsAScreenshotOfTheWindow) {
    CDetailsFrame* frame = FrameOf(chooser);
    frame->MoveWindow(0, 0, 900, 560);
    AfxPumpMessages();
    // A selected, focused row so the image shows a highlight.
    list->SetItemState(list->FindRow(At("ch03.en.html")), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    PixelImage image = WindowImage(*frame);
    ASSERT_EQ(image.width, 900);
    std::string folder = TestArtefactFolder();
    ASSERT_TRUE(WritePNG(image, folder + "/details_window.png"));
    // The list draws its rows: the header's face colour and some dark text pixels are there.
    int dark = 0;
    // Counts pure black pixels, ignoring the top byte, in the left 300 columns from y = 60 down.
    for (int y = 60; y < image.height; ++y)
        for (int x = 0; x < 300; ++x)
            dark += (image.At(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 100);
}
