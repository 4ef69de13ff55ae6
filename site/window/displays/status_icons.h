#pragma once
// How every site display shows a URL: the shared status image list, the status function that
// gives a URL's icon and label, the kind label, the file-type icons of the desktop, the
// read-only and missing-file marks, and the label prefix of an external URL's ancestors.

#include "platform/win32/cstring.h"
#include "site/Kernel/url_handle.h"

inline namespace brevane {
class TURL;
}
class CImageList;

// The icon kinds: the index of each kind's picture in the status image list.
enum EStatusIcon {
    kFolderIcon = 0,
    kPageIcon = 1,
    kImageIcon = 2,
    kPDFIcon = 3,
    kOtherFileIcon = 4,
    kTreePageIcon = 5,
    kMissingFolderIcon = 6,
    kLocalFolderIcon = 7,
    kExternalFolderIcon = 8,
    kMapFileIcon = 9,
    kExternalUnverifiedIcon = 10,
    kExternalFoundIcon = 11,
    kExternalFailedIcon = 12,
    kAnchorIcon = 13,
    kSpareIcon = 14,
    kMailIcon = 15,
    kReadOnlyMark = 16,
    kExternalFolderUnverifiedIcon = 17,
    kExternalFolderFoundIcon = 18,
    kExternalFolderFailedIcon = 19,
    kFrameSetIcon = 20,
};
// The overlays of the two marks, as list-view state bits.
enum : unsigned { kReadOnlyOverlay = 1, kMissingFileOverlay = 2, kReadOnlyState = 256, kMissingFileState = 512 };

// Made on first use; its pictures stay for the run, with each file type's icon appended once.
CImageList* GetStatusImageList();
// Frees the image list and the caches (the library's unload).
void FreeStatusImages();

// The URL's icon (an index into the status image list) and its label.
int GetStatusIcon(const TURLHandle& url, CString& label);
CString GetKindLabel(TURL* url);
// The labels of an external URL's ancestors below base, each ended by '/' (or '#' before an
// anchor): what stands in front of its own label. Empty for other URLs.
CString GetLabelPrefix(const TURLHandle& url, TURL* base);
// The desktop's icon for the file's type, for icon kinds 1 to 4 and 9; else the kind's.
int GetFileTypeIcon(int kind, const char* path);
// The label of a remote status (the verification answer of an external URL).
CString GetRemoteStatusLabel(int status);

bool IsMissingOutsideFile(TURL* url);
bool IsReadOnlyFile(TURL* url);

// An anchor name with its character references of characters 128 and above replaced by them.
CString DecodeAnchorName(const char* name);
