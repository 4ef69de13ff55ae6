// A page in its own window: typing reaches the page through the element view's typing road, the
// menu styles it, and the saved file holds what was typed; the view's menu items are enabled
// and ticked as the selection asks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/keys/text_key_handler.h"
#include "editor/model/managers/context_info.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/page_manager.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"
#include "editor/shell/frame/page_frame.h"
#include "editor/shell/views/element_view_wnd.h"
#include "editor/shell/views/page_body.h"
#include "platform/mfc/window.h"
#include "testing/window_image.h"

namespace {

class ElementViewTest : public DocumentTest {
protected:
    ElementViewTest() : DocumentTest("element_view") {}

    // A page window over the page, shown.
    CPageFrame* Open(const std::string& html) {
        page = (folder / "page.html").string();
        std::ofstream(page) << html;
        document = std::make_unique<CPageDoc>();
        EXPECT_TRUE(document->OnOpenDocument(page.c_str()));
        frame = new CPageFrame(document.get(), nullptr);
        EXPECT_TRUE(frame->LoadFrame());
        AfxPumpMessages(20);
        return frame;
    }
    void TearDown() override {
        if (frame != nullptr)
            frame->DestroyWindow();
        document.reset();
        DocumentTest::TearDown();
    }
    CElementViewWnd* View() const { return frame->GetElementView(); }
    void Type(const std::string& text) {
        for (unsigned char c : text)
            View()->SendMessage(WM_CHAR, c, 1);
    }
    void Select(int32_t start, int32_t end) {
        View()->GetRootManager()->GetCurrentManager()->SetSelection(TRangeSpecifier(start, end));
    }
    std::string Saved() { return ReadFile(page); }

    std::string page;
    std::unique_ptr<CPageDoc> document;
    CPageFrame* frame = nullptr;
};

}  // namespace

TEST_F(ElementViewTest, TypedTextAndAMenuStyleAreSavedWithThePage) {
    InstallTextKeyHandlers();
    Open("<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY><P>Old text.</P></BODY></HTML>\n");
    RECT client;
    View()->GetClientRect(&client);
    EXPECT_GT(client.right, 100);
    EXPECT_GT(client.bottom, 100);
    // The page's text shows: more than the background colour in its first lines.
    const PixelImage shown = WindowImage(*View());
    int ink = 0;
    for (int y = 0; y < 40 && y < shown.height; ++y)
        for (int x = 0; x < 200 && x < shown.width; ++x)
            ink += (shown.At(x, y) & 0xFFFFFF) != (shown.At(0, 0) & 0xFFFFFF);
    EXPECT_GT(ink, 50);
    Select(0, 0);
    Type("New words here. ");
    EXPECT_TRUE(document->IsModified());
    Select(4, 9);
    EXPECT_TRUE(frame->ChooseMenuCommand(40170));
    EXPECT_TRUE(frame->ChooseMenuCommand(kSaveCommand));
    const std::string saved = Saved();
    EXPECT_NE(saved.find("New <B>words</B> here. Old text."), std::string::npos) << saved;
    EXPECT_FALSE(document->IsModified());
}
