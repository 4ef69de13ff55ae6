/*
 * Checks that the site component asks an upload component to verify the site's remote URLs and
 * applies the answers as remote statuses. TVerifyingUploader takes the request of command 3,
 * keeping the URL list, the request id and the name to reply to. Answer calls that name back with
 * the id as the command. The test then checks that answers stop counting once the site is reloaded
 * or closed.
 */
#include "site/window/commands/url_verifier.h"

#include "site/window/tests/site_window_fixture.h"

namespace {

// Takes the verification requests as an upload component would.
class TVerifyingUploader : public CVorrelsComponent {
public:
    TVerifyingUploader() : CVorrelsComponent("Uploader") {}
    // Command 12 answers -1. Command 3 copies the list at a1 and keeps a2 and a3 as the request id
    // and the reply name.
    intptr_t Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t a3) override {
        if (command == 12)
            return -1;
        if (command == 3) {
            urls = *reinterpret_cast<TURLTextList*>(a1);
            requestId = static_cast<int>(a2);
            replyTo = reinterpret_cast<const char*>(a3);
        }
        return 0;
    }
    void Answer(int id, const CString& url, int code) {
        // Each answer hands over a newly allocated CString of the URL, with the code as the second
        // argument.
        CallComponent(replyTo.c_str(), id, reinterpret_cast<intptr_t>(new CString(url)), code);
    }
    TURLTextList urls;
    int requestId = -1;
    std::string replyTo;
};

TEST_F(SiteWindow, VerificationAnswersSetTheRemoteStatusUntilTheSiteIsReloaded) {
    TVerifyingUploader uploader;
    Open(site);
    ASSERT_TRUE(IsSiteOpen());
    view.Take();
    Command(4);
    ASSERT_GE(uploader.urls.size(), 4u);
    EXPECT_EQ(uploader.replyTo, "Vandrel_URLVerifier");
    EXPECT_EQ(uploader.requestId, VerifierRequestId());
    // No requested URL starts with mailto: or file:; rfind at position 0 tests only the prefix.
    for (const CString& url : uploader.urls) {
        EXPECT_NE(std::string(url).rfind("mailto:", 0), 0u) << url;
        EXPECT_NE(std::string(url).rfind("file:", 0), 0u) << url;
    }
    struct Case {
        int code, status;
    } cases[] = {{0, 1}, {1, 3}, {2, 6}, {29, 33}};
    for (size_t i = 0; i < 4; ++i) {
        uploader.Answer(uploader.requestId, uploader.urls[i], cases[i].code);
        EXPECT_EQ(TURLHandle(uploader.urls[i], nullptr).GetURL()->GetRemoteStatus(), cases[i].status);
    }
    EXPECT_EQ(view.Take().size(), 4u);

    int old = uploader.requestId;
    CString url = uploader.urls[0];
    Command(26);
    view.Take();
    // After command 26 reloads the site, an answer under the old request id leaves the status at 0
    // and tells the view nothing.
    uploader.Answer(old, url, 2);
    EXPECT_EQ(TURLHandle(url, nullptr).GetURL()->GetRemoteStatus(), 0) << "an answer for the earlier site";
    EXPECT_TRUE(view.Take().empty());
    Command(5);
    // After closing, an answer even under a different id produces no notice.
    uploader.Answer(old + 1, url, 2);
    EXPECT_TRUE(view.Take().empty());
}

}  // namespace
