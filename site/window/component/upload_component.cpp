/*
 * Forwards each uploader request to the component named by kUploader through CallComponent, with
 * every argument packed as an intptr_t. A text argument goes as the address of a CString built on
 * the stack, so it lives only for that one call. Send answers 0 when no such component is
 * registered. Calls that return a server go through ServerAnswer, so that an absent uploader reads
 * as kNoServer rather than 0.
 */
#include "site/window/component/upload_component.h"

#include <cstdint>

#include "editor/embedding/components/component.h"
#include "editor/foundation/services/component_call.h"

namespace {
const char kUploader[] = "Uploader";

intptr_t Send(int command, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0) {
    return TUploader::IsPresent() ? CallComponent(kUploader, command, a1, a2, a3) : 0;
}

// A call with no taker answers 0, which is also a valid server id: only a present uploader's
// answer names a server.
int ServerAnswer(int command, intptr_t a1, intptr_t a2) {
    if (!TUploader::IsPresent())
        return TUploader::kNoServer;
    return static_cast<int>(CallComponent(kUploader, command, a1, a2));
}
}  // namespace

bool TUploader::IsPresent() {
    TComponentHost* host = TComponentHost::Get();
    return host && host->HasComponent(kUploader);
}

int TUploader::ChooseServer(const char* urlText) {
    CString text(urlText);
    // The CString lasts only until ChooseServer returns, so the callee must copy what it needs.
    // The third argument is 1 here and 0 in ServerOfRoot.
    return ServerAnswer(kChooseServer, reinterpret_cast<intptr_t>(&text), 1);
}

int TUploader::ServerOfRoot(const char* rootText) {
    CString text(rootText);
    return ServerAnswer(kServerOfRoot, reinterpret_cast<intptr_t>(&text), 0);
}

bool TUploader::ReadEntry(int server, CString& name, CString& folder) {
    if (!IsPresent() || server == kNoServer)
        return false;
    Send(kReadEntry, reinterpret_cast<intptr_t>(&name), reinterpret_cast<intptr_t>(&folder), server);
    return true;
}

void TUploader::SiteClosed() { Send(kSiteClosed); }

void TUploader::EditEntry(int server) { Send(kEditEntry, server); }

void TUploader::UploadFiles(int server, TURLTextList& urls) {
    Send(kUploadFiles, server, reinterpret_cast<intptr_t>(&urls));
}

void TUploader::VerifyURLs(TURLTextList& urls, int requestId, const char* replyTo) {
    Send(kVerifyURLs, reinterpret_cast<intptr_t>(&urls), requestId, reinterpret_cast<intptr_t>(replyTo));
}

void TUploader::RootRenamed(int server, const char* folder) {
    CString path(folder);
    Send(kRootRenamed, server, reinterpret_cast<intptr_t>(&path));
}
