/*
 * Carries out the site component's change notices on URLs, then refreshes the open page views.
 * HandleSiteNotice uses Needs to check that the URL, other URL and name its code requires are
 * present, and refuses with 0 otherwise. RunURLStep then performs the code's URL operation, and a
 * few codes refresh the views through RefreshPageViews. The shell's callbacks live in gServices,
 * installed by SetSiteNoticeServices, and any callback left null is skipped.
 */
#include "editor/foundation/services/site_notice.h"

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"

namespace {

TSiteNoticeServices gServices;

// What a code needs to be carried out.
enum { kNeedsURL = 1, kNeedsOther = 2, kNeedsText = 4 };

// Unknown codes, 'puac' among them, need nothing, so they always pass the check.
int Needs(int code) {
    switch (code) {
    case 'fsMF':
    case 'fsMD':
    case 'fsEF':
    case 'fsRL': return kNeedsURL | kNeedsOther;
    case 'fsRF':
    case 'fsRD':
    case 'fsRA': return kNeedsURL | kNeedsText;
    case 'fsFL':
    case 'fsFA':
    case 'refh':
    case 'fsUL': return kNeedsURL;
    default: return 0;
    }
}

int RunURLStep(int code, TURL* url, TURL* other, const char* text) {
    switch (code) {
    case 'fsMF': return url->MoveFile(other, 0);
    case 'fsMD': return url->MoveDirectory(other, 0);
    case 'fsRF': return url->RenameFile(text, 0);
    case 'fsRD': return url->RenameDirectory(text, 0);
    case 'fsRA': return url->RenameAnchor(text, 0);
    case 'fsEF': return url->MergeURLs(other, 1, 0);
    case 'fsRL': {
        // The open documents within url are collected before the merge and pointed at url after
        // it.
        std::vector<CURLDoc*> documents;
        if (gServices.GetOpenDocumentsWithin)
            documents = gServices.GetOpenDocumentsWithin(url);
        int result = url->MergeURLs(other, 0, 0);
        if (gServices.SetDocumentURL) {
            for (CURLDoc* document : documents)
                gServices.SetDocumentURL(document, url);
        }
        return result;
    }
    case 'fsFL':
        if (gServices.FindLinksTo)
            gServices.FindLinksTo(url);
        // The find steps change no URL and answer the code itself.
        return code;
    case 'fsFA':
        // An empty anchor leaves nothing to find.
        if (!url->GetAnchor().IsEmpty() && gServices.FindAnchor)
            gServices.FindAnchor(url);
        return code;
    default: return code;
    }
}

void RefreshPageViews(const TURLHandle& url, int mode) {
    if (!gServices.GetOpenPageViews)
        return;
    for (TOpenPageView* view : gServices.GetOpenPageViews()) {
        // Always 0 for an empty handle, so 'puac' never resets a background image.
        int background = url.GetURL() && view->HasBackgroundWithin(url);
        if (view->IsBrowseMode()) {
            // A browse-mode view is skipped unless its background lies within url or a
            // non-undoable replace changed something. Otherwise it returns to edit mode and the
            // replace is done again, undoably.
            if (!background && !view->ReplaceURL(url, mode, 0))
                continue;
            view->ReturnToEditMode();
        }
        view->ReplaceURL(url, mode, 1);
        if (background)
            view->ResetBackgroundImage();
    }
}

TURL* URLOfText(const char* text) {
    if (!text || !*text)
        return nullptr;
    try {
        // A thrown long becomes a null URL, which HandleSiteNotice then refuses for any code
        // needing it.
        return TURL::CreateURL(text, nullptr);
    } catch (long) {
        return nullptr;
    }
}

}  // namespace

void SetSiteNoticeServices(const TSiteNoticeServices& services) { gServices = services; }

int HandleSiteNotice(int code, TURL* url, TURL* other, const char* text) {
    int needs = Needs(code);
    if (((needs & kNeedsURL) && !url) || ((needs & kNeedsOther) && !other) ||
        ((needs & kNeedsText) && (!text || !*text)))
        return 0;
    int result = RunURLStep(code, url, other, text);
    // 'puac' refreshes with mode 2 over an empty handle, the merges and 'refh' with mode 1, and
    // 'fsUL' with mode 0. Other codes refresh nothing.
    switch (code) {
    case 'puac': RefreshPageViews(TURLHandle::kEmpty, 2); break;
    case 'fsEF':
    case 'fsRL':
    case 'refh': RefreshPageViews(TURLHandle(url), 1); break;
    case 'fsUL': RefreshPageViews(TURLHandle(url), 0); break;
    }
    return result;
}

int HandleSiteNoticeTexts(int code, const char* urlText, const char* otherText, const char* text) {
    return HandleSiteNotice(code, URLOfText(urlText), URLOfText(otherText), text);
}
