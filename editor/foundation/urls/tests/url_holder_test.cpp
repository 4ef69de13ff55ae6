/*
 * Tests the two TURLHolder kinds through fakes. TDocumentURLHolder takes its document from an
 * element view, while TContentsURLHolder takes it from a content view and sends commands to the
 * element view inside. The fakes give fixed, recognisable answers, so each check shows which
 * object a holder forwarded to. Clones are made after the views are set up, and they answer from
 * the same views.
 */
#include "editor/foundation/urls/url_holder.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/shell/views/content_view.h"
#include "editor/shell/views/element_view.h"
#include "editor/shell/documents/url_doc.h"
#include "editor/foundation/urls/tests/url_fixture.h"

namespace {

class FakeDoc : public CURLDoc {
public:
    explicit FakeDoc(const char* url) : fURL(url, nullptr) {}
    const TURLHandle& GetURL() const override { return fURL; }
    // A fixed marker value that the test only compares.
    TFileContext* GetFileContext() const override { return reinterpret_cast<TFileContext*>(0x10); }

private:
    TURLHandle fURL;
};

class FakeView : public CElementView {
public:
    CURLDoc* doc = nullptr;
    int lastCode = 0, lastArgument = 0;
    CURLDoc* GetURLDocument() const override { return doc; }
    int DoKernelCommand(int code, int argument) override
    {
        lastCode = code;
        lastArgument = argument;
        // 7 shows that the holder passed the command on to this view.
        return 7;
    }
    // Answering code + 1 shows that the query reached this view.
    int QueryCommand(int code) override { return code + 1; }
};

class FakeContent : public CContentView {
public:
    CURLDoc* doc = nullptr;
    CElementView* view = nullptr;
    int pane = 0;
    CURLDoc* GetContentDoc() const override { return doc; }
    CElementView* GetElementView() const override { return view; }
    int IsFrameSetPane() const override { return pane; }
};

}  // namespace

TEST_F(URLTest, DocumentHolderAnswersForItsView)
{
    FakeDoc doc("/site/page.html");
    FakeView view;
    TDocumentURLHolder holder(&view);
    // With no document yet, the holder gives the empty handle and a null file context.
    EXPECT_TRUE(holder.GetDocumentURL() == TURLHandle::kEmpty);
    EXPECT_EQ(holder.GetFileContext(), nullptr);
    view.doc = &doc;
    // The clone is made after the view receives its document and answers from it, for both the
    // document URL and the base URL.
    std::unique_ptr<TURLHolder> copy(holder.Clone());
    EXPECT_TRUE(copy->GetDocumentURL() == doc.GetURL());
    EXPECT_TRUE(copy->GetBaseURL() == doc.GetURL());
    EXPECT_EQ(copy->GetFileContext(), doc.GetFileContext());
    EXPECT_EQ(copy->IsFramePane(), 0);
    EXPECT_EQ(copy->DoKernelCommand(12, 34), 7);
    EXPECT_EQ(view.lastCode, 12);
    EXPECT_EQ(view.lastArgument, 34);
    EXPECT_EQ(copy->QueryCommand(5), 6);
}

TEST_F(URLTest, ContentsHolderSendsCommandsToTheViewInside)
{
    FakeDoc doc("/site/frame.html");
    FakeContent content;
    content.doc = &doc;
    content.pane = 1;
    TContentsURLHolder holder(&content);
    EXPECT_TRUE(holder.GetDocumentURL() == doc.GetURL());
    EXPECT_EQ(holder.IsFramePane(), 1);
    // With no element view inside, commands and queries give 0.
    EXPECT_EQ(holder.DoKernelCommand(1, 2), 0);
    EXPECT_EQ(holder.QueryCommand(1), 0);
    FakeView inside;
    content.view = &inside;
    // The clone sends to the element view set just before it was made.
    std::unique_ptr<TURLHolder> copy(holder.Clone());
    EXPECT_EQ(copy->DoKernelCommand(3, 4), 7);
    EXPECT_EQ(inside.lastCode, 3);
    EXPECT_EQ(copy->QueryCommand(9), 10);
}
