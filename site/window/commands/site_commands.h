#pragma once
// The commands by which the site displays change the site on disk: the site clipboard, paste
// (move or copy), rename, delete, unlink, repair, new page and new folder. Each runs one site
// action of the site core and, when it succeeds, tells every registered view.

#include "platform/win32/cstring.h"
#include "site/Kernel/site_iterators.h"
#include "site/Kernel/url_handle.h"

class CWnd;

bool CanCopyURLs(const TZQArray<TURLHandle>& urls);
bool CanCutURLs(const TZQArray<TURLHandle>& urls);
bool CanDeleteURLs(const TZQArray<TURLHandle>& urls);
bool MayDragURLs(const TZQArray<TURLHandle>& urls);
bool HasReferences(const TZQArray<TURLHandle>& urls);
bool CanPasteURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target);
bool CanPasteInto(const TURLHandle& target);
bool IsURLOnClipboard(const TURLHandle& url, int& cut);

// The site clipboard of the process: the URLs and whether they were cut.
void PutOnClipboard(const TZQArray<TURLHandle>& urls, int cut);
const TZQArray<TURLHandle>& GetClipboardURLs();
int IsClipboardCut();
void PasteInto(const TURLHandle& target);
// Empties the site clipboard without telling the views: its URLs go with the site.
void ForgetClipboard();

// Each answers true when the site action succeeded and the views were told.
bool MoveURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target);
bool CopyURLs(const TZQArray<TURLHandle>& urls, const TURLHandle& target);
bool RenameURL(const TURLHandle& url, const CString& newText);
bool DeleteURLs(const TZQArray<TURLHandle>& urls);
void AfterDelete(const TZQArray<TURLHandle>& urls, int noUnload);
bool UnlinkURLs(const TZQArray<TURLHandle>& urls);
bool RepairURL(const TURLHandle& old, const TURLHandle& replacement);
// The new item's handle, empty when none was made.
TURLHandle NewPage(const TURLHandle& folder, CWnd* renameIn, int templateIndex);
TURLHandle NewFolder(const TURLHandle& folder, CWnd* renameIn);
void TrimTrailingDots(CString& text);
