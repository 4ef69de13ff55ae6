#include "site/Kernel/dir_browser.h"

#include "platform/mfc/folder_dialog.h"

inline namespace brevane {

namespace {

constexpr UINT kBrowseTitle = 117;

}  // namespace

int CDirBrowser::Browse(const CString& initialFolder) {
    fInitialDir = initialFolder;
    // The root keeps its one separator: without it the name would be empty.
    int length = fInitialDir.GetLength();
    if (length > 1 && fInitialDir.GetAt(length - 1) == '/')
        fInitialDir = fInitialDir.Left(length - 1);
    CString title;
    title.LoadString(kBrowseTitle);
    CFolderDialog dialog(fOwner, title, fInitialDir);
    if (dialog.DoModal() != IDOK || dialog.GetFolderPath().IsEmpty())
        return 0;
    fDir = dialog.GetFolderPath();
    return 1;
}

}  // namespace brevane
