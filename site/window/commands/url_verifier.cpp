/*
 * Gathers URL texts from the site's URL tree and hands them in one call to the uploader's
 * verification, tagged with the current request id. Dispatch later receives one answer per URL,
 * turns the answer code into a remote status on that URL and tells every site view. Answers whose
 * id no longer matches, or that arrive with no site open, only free their text.
 */
#include "site/window/commands/url_verifier.h"

#include <memory>

#include "site/Kernel/site_url.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/component/site_session.h"
#include "site/window/component/site_view.h"

namespace {
// Walks the accepted kids depth first; a kid whose service is 'mail' adds no text, but its own
// kids are still walked.
void Collect(TURL* url, TURLTextList& list) {
    CExternalNodeUpdater updater;
    CString label;
    for (unsigned i = 0; i < updater.CountKids(url); ++i) {
        TURL* kid = updater.GetKid(url, i, label);
        if (!kid || !updater.Accept(kid))
            continue;
        if (kid->GetService(0) != 'mail')
            list.push_back(kid->GetAsString(1));
        Collect(kid, list);
    }
}
}  // namespace

// Code 0 gives 1 and 1 gives 3, while codes 2 to 29 add 4, so 5 gives 9; any other code gives the
// request id itself.
int RemoteStatusOfAnswer(int code, int requestId) {
    if (code == 0)
        return 1;
    if (code == 1)
        return 3;
    if (code >= 2 && code <= 29)
        return code + 4;
    return requestId;
}

intptr_t CURLVerifier::Dispatch(const char*, int command, intptr_t a1, intptr_t a2, intptr_t) {
    // Ownership is taken first, so the text is freed on every return path, dropped answers
    // included.
    std::unique_ptr<CString> text(reinterpret_cast<CString*>(a1));
    if (command != VerifierRequestId() || !text || !IsSiteOpen())
        return 0;
    TURLHandle url(text->GetString(), nullptr);
    url.GetURL()->SetRemoteStatus(
        static_cast<TURL::EStatus>(RemoteStatusOfAnswer(static_cast<int>(a2), command)));
    TellSiteViews([&](MSiteView* view) { view->URLStatusChanged(url); });
    return 0;
}

void VerifyURLs(TURLTextList& urls) {
    TUploader::VerifyURLs(urls, VerifierRequestId(), "Vandrel_URLVerifier");
}

void VerifyExternalURLs() {
    if (!IsSiteOpen())
        return;
    // The externals pseudo-folder is filled anew, as no site tree display may have done it.
    TURLHandle top(SiteRootURL()->FindExternalURLs());
    TURLTextList list;
    Collect(top.GetURL(), list);
    VerifyURLs(list);
}

void VerifySelectedURLs(const TZQArray<TURLHandle>& urls) {
    TURLTextList list;
    for (unsigned long i = 0; i < urls.GetNumberOfValues(); ++i) {
        TURL* url = urls[i].GetURL();
        if (!url)
            continue;
        if (url->GetService(0) != 'mail')
            list.push_back(url->GetAsString(1));
        Collect(url, list);
    }
    VerifyURLs(list);
}
