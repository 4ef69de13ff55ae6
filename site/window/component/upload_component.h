#pragma once
// The calls of the outside "Uploader" component, which keeps upload-server entries, uploads
// files and verifies external URLs. No uploader exists on Linux: while none is registered every
// call here answers as for "no server" (-1, nothing read, nothing sent).

#include <vector>

#include "platform/win32/cstring.h"

// A list of URL texts handed to the uploader.
typedef std::vector<CString> TURLTextList;

class TUploader {
public:
    enum ECommand {
        kChooseServer = 0,
        kUploadSite = 1,
        kUploadFiles = 2,
        kVerifyURLs = 3,
        kSiteClosed = 4,
        kReadEntry = 5,
        kEntriesChanged = 6,
        kNewEntry = 7,
        kEditEntry = 8,
        kListEntries = 9,
        kRunMenuCommand = 10,
        kMenuCommandEnabled = 11,
        kServerOfRoot = 12,
        kRootRenamed = 13,
    };
    enum { kNoServer = -1 };

    // A component named "Uploader" takes calls.
    static bool IsPresent();
    // The server chosen for a site or page, kNoServer for none.
    static int ChooseServer(const char* urlText);
    // The entry whose folder holds the root, kNoServer for none.
    static int ServerOfRoot(const char* rootText);
    // Fills the entry's name and folder; false (both left as they were) without an uploader.
    static bool ReadEntry(int server, CString& name, CString& folder);
    static void SiteClosed();
    static void EditEntry(int server);
    static void UploadFiles(int server, TURLTextList& urls);
    // One answer per URL comes later to the reply-to component, tagged with the request id.
    static void VerifyURLs(TURLTextList& urls, int requestId, const char* replyTo);
    // The root folder's new path, without a trailing separator.
    static void RootRenamed(int server, const char* folder);
};
