#pragma once
// Verification of a site's external URLs by the outside upload component: the URL texts go to
// it in one call, and its answers, one per URL, come back later to the component
// "Vandrel_URLVerifier" tagged with the request id. Answers for a site since closed or reloaded
// carry an older id and are dropped.

#include "editor/embedding/components/component.h"
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"
#include "site/window/component/upload_component.h"

class CURLVerifier : public CVorrelsComponent {
public:
    CURLVerifier() : CVorrelsComponent("Vandrel_URLVerifier") {}
    // command: the request id; a1: a heap CString* of the URL text, the receiver's from then
    // on; a2: the answer code.
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override;
};

// The remote status an answer code gives.
int RemoteStatusOfAnswer(int code, int requestId);
void VerifyURLs(TURLTextList& urls);
void VerifyExternalURLs();
void VerifySelectedURLs(const TZQArray<TURLHandle>& urls);
