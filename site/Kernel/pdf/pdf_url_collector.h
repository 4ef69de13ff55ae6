#pragma once
// The URL collector of portable documents: the links of their link annotations, bookmarks,
// open action, additional actions and named destinations, read and changed through the
// document library (pdf/document_library.h).
//
// A document whose links change is saved whole to a temporary file beside it, which then takes
// its place as a page's new content does (with the operation's other files, or at once). A
// document that cannot be opened, walked or saved is left as it was and the job throws the
// long EBADMSG (not a document the library reads, or a walk that failed) or EIO (the save
// failed), or ELIBACC when the library does not start; GetPDFError says more.

#include <string>

#include "site/Kernel/tree/url_collector.h"

inline namespace brevane {

class BREVANE_API TPDFURLCollector : public TURLCollector {
public:
    void CollectURLs(TCompoundProgressIndicator* progress) override;
    void FixupURLs(int unused) override;
    void DeleteURLs(int unused) override;

    // The text of a URI action as collected: from a "#" not after a "?" on, the text is left
    // out unless it names a part of an HTML page (before the "#": a dot and an extension of at
    // most four characters beginning "htm", any case). fragment, when given, gets what was
    // left out.
    static std::string URIText(const std::string& uri, std::string* fragment = nullptr);
};

// Tests' hook: the walk of a document fails (as a raise of the library would) at the given
// action it meets, counting from 1; 0 for none.
BREVANE_API void SetPDFWalkFault(int action);

// What the last job of a document could not do, with the library's reason; empty after a success.
BREVANE_API const std::string& GetPDFError();
// 1 when the file begins as a portable document does ("%PDF-").
BREVANE_API int IsPortableDocument(const char* path);
// 1 when the document opens and its permissions allow editing; 0 for a document that needs a
// password, or that cannot be opened. Throws ELIBACC when the library does not start.
BREVANE_API int CanModifyDocument(const char* path);
// 1 when the document opens and forbids editing, or needs a password; 0 when it may be edited
// and for a file the library cannot read, whose jobs then fail and say why. Throws ELIBACC when
// the library does not start.
BREVANE_API int DocumentForbidsEditing(const char* path);

}  // namespace brevane
