// The site's clipboard and drag formats and what a drop on a URL does.

#include <filesystem>
#include <fstream>

#include "platform/mfc/ole_data.h"
#include "site/window/chooser/tests/details_window_fixture.h"
#include "site/window/displays/details_display.h"
#include "site/window/dragdrop/url_data_source.h"
#include "site/window/dragdrop/url_drop_target.h"

namespace {
std::vector<uint8_t> Bytes(COleDataObject& data, CLIPFORMAT format) {
    HGLOBAL block = data.GetGlobalData(format);
    if (!block)
        return {};
    auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> copy(bytes, bytes + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return copy;
}
}  // namespace

class SiteTransfer : public DetailsWindow {
protected:
    void SetUp() override {
        std::filesystem::create_directories(site + "/box/inner");
        std::ofstream(site + "/linker.html") << "<html><body><a href=\"gone.html\">g</a></body></html>";
        Open(site);
        ASSERT_TRUE(IsSiteOpen());
    }
    // A data object over the site's own drag of the URLs.
    void Carry(std::initializer_list<TURLHandle> urls, int cut, COleDataObject& data) {
        source = std::make_unique<CURLDataSource>(cut, 0);
        for (const TURLHandle& url : urls)
            source->AddURL(url);
        source->Render();
        data.Attach(*source);
    }
    std::unique_ptr<CURLDataSource> source;
};

TEST_F(SiteTransfer, OneURLTravelsInBothFormatsAndSeveralInTheSitesOwn) {
    COleDataObject one, two;
    Carry({At("ch01.en.html")}, 1, one);
    EXPECT_TRUE(one.IsDataAvailable(TessaryURLFormat()));
    std::vector<uint8_t> block = Bytes(one, SiteURLFormat());
    std::string text = At("ch01.en.html").GetURL()->GetEscapedString(1);
    ASSERT_EQ(block.size(), text.size() + 3);
    EXPECT_EQ(block.back(), 1);
    EXPECT_EQ(IsCut(one), 1);
    Carry({At("ch01.en.html"), At("ch02.en.html")}, 0, two);
    EXPECT_FALSE(two.IsDataAvailable(TessaryURLFormat()));
    EXPECT_EQ(CountURLs(two), 2);
    EXPECT_EQ(IsCut(two), 0);
    EXPECT_EQ(SiteURLBlock({}, 1), (std::vector<uint8_t>{0, 1}));
}

TEST_F(SiteTransfer, DropsMoveIntoFoldersAndRepairMissingLinks) {
    // The site tree asks the site core for the missing links; there is no site tree here.
    SiteRootURL()->FindMissingFiles();
    CDisplayChooser* chooser = NewWindow(SiteRoot());
    ASSERT_NE(chooser, nullptr);
    auto* target = static_cast<CURLDropTarget*>(COleDropTarget::FromWindow(chooser->GetListDisplay()));
    ASSERT_NE(target, nullptr);
    // Each drag is dropped on the row of its target in the list of the target's folder, or on
    // the list's background when the target is the folder shown.
    struct TCase {
        const char* dragged;
        TURLHandle shown, onto;
        DROPEFFECT effect;
    } cases[] = {
        {"box/", At("box/"), At("box/inner/"), DROPEFFECT_NONE},  // into its own subfolder
        {"ch03.en.html", TURLHandle(kMissingLinksFolder, nullptr), TURLHandle(kMissingLinksFolder, nullptr),
         DROPEFFECT_NONE},
        {"ch03.en.html", TURLHandle(kMissingLinksFolder, nullptr), At("gone.html"), DROPEFFECT_MOVE},  // relinks
        {"ch03.en.html", SiteRoot(), At("box/"), DROPEFFECT_MOVE},
    };
    CURLListCtrl* list = nullptr;
    for (const TCase& drop : cases) {
        SCOPED_TRACE(std::string(drop.dragged) + " onto " + drop.onto.GetAsString(1));
        COleDataObject data;
        Carry({At(drop.dragged)}, 0, data);
        chooser->ShowURL(drop.shown);
        list = chooser->GetListDisplay();
        target = static_cast<CURLDropTarget*>(COleDropTarget::FromWindow(list));
        ASSERT_NE(target, nullptr);
        POINT over{5, 500};
        int row = list->FindRow(drop.onto);
        if (!(drop.onto == drop.shown)) {
            ASSERT_GE(row, 0);
            RECT bounds;
            list->GetItemRect(row, &bounds, LVIR_LABEL);
            over = POINT{bounds.left + 4, (bounds.top + bounds.bottom) / 2};
        }
        EXPECT_EQ(target->ComputeEffect(list, &data, 0, over), drop.effect);
    }
    chooser->ShowURL(SiteRoot());
    list = chooser->GetListDisplay();
    target = static_cast<CURLDropTarget*>(COleDropTarget::FromWindow(list));
    COleDataObject data;
    Carry({At("ch03.en.html")}, 0, data);
    int row = list->FindRow(At("box/"));
    RECT bounds;
    list->GetItemRect(row, &bounds, LVIR_LABEL);
    POINT over{bounds.left + 4, (bounds.top + bounds.bottom) / 2};
    // Finding the missing links drops the PDFs the site core cannot read from its tree; the drop
    // adds no other disagreement between the tree and the disk.
    std::vector<std::string> before = Disagreement();
    // A right-button drop asks; the answer here is Copy.
    SetRightButtonDrag(true);
    CURLDropTarget::SetMoveOrCopyChooser([] { return 40241; });
    target->OnDrop(list, &data, DROPEFFECT_MOVE, over);
    CURLDropTarget::SetMoveOrCopyChooser(nullptr);
    SetRightButtonDrag(false);
    AfxPumpMessages();
    EXPECT_TRUE(std::filesystem::exists(site + "/box/ch03.en.html"));
    EXPECT_TRUE(std::filesystem::exists(site + "/ch03.en.html"));
    EXPECT_EQ(Disagreement(), before);
}
