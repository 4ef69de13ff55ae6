/*
 * Builds the status image list from bitmap resources on first use and maps each URL to an icon
 * index and a display label. Icon kinds reach their pictures through kStatusKindIndex; desktop
 * file-type icons are appended to the same list and cached per extension in gTypeIcons, as the
 * desktop's kind names are cached in gKindLabels. GetStatusIcon chooses and shortens a label by
 * the URL's display kind, and GetLabelPrefix calls it once for each ancestor of an external URL.
 * The list and both caches are globals that live until FreeStatusImages deletes them.
 */
#include "site/window/displays/status_icons.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "editor/model/html/entity_table.h"
#include "platform/win32/image_list.h"
#include "platform/win32/resources.h"
#include "platform/win32/shell_file_info.h"
#include "site/Kernel/site_settings.h"
#include "site/Kernel/site_url.h"
#include "site/window/commands/node_updaters.h"
#include "site/window/component/site_session.h"

namespace {

// The pictures of the status image list, in the order of their indexes.
constexpr unsigned kStatusBitmaps[] = {562, 563, 740, 564, 744, 569, 571, 560, 561, 718, 568,
                                       567, 566, 565, 739, 738, 737, 559, 701, 702, 713, 741};
// Where each icon kind's picture lies in that order.
constexpr int kStatusKindIndex[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 14, 15, 16, 2};

enum { kMissingLinksLabel = 468, kExternalLabel = 467, kLocalLabel = 466, kFrameSetKind = 565, kFolderKind = 502,
       kPageKind = 500, kAnchorKind = 503, kImageKind = 501, kFileKind = 57614, kUnknownStatus = 508 };

// Built once by GetStatusImageList and shared by every list that shows it. It grows as file-type
// icons are appended, and only FreeStatusImages deletes it.
CImageList* gStatusImages = nullptr;
// Maps an extension to an image index, and holds only icons the desktop actually supplied.
std::map<std::string, int>* gTypeIcons = nullptr;
std::map<std::string, CString>* gKindLabels = nullptr;
int gOverlayRows[2] = {-1, -1};

CString StatusText(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The text after the last '.', or empty when there is no dot or a '/' comes after it:
// "docs/page.html" gives "html", and "a.b/c" gives "".
std::string Extension(const std::string& text) {
    size_t dot = text.rfind('.');
    size_t slash = text.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return {};
    return text.substr(dot + 1);
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(toupper(c)); });
    return text;
}

// A path that starts with two backslashes. Such paths are never passed to the desktop's icon or
// type-name queries below.
bool IsUNC(const char* path) { return path && path[0] == '\\' && path[1] == '\\'; }

// Maps the four-character type codes to icon kinds. Any other type gets the generic file picture.
int KindOfType(TURL::ENodeType type) {
    switch (type) {
    case 'anch': return kAnchorIcon;
    case 'dir ': return kFolderIcon;
    case 'html': return kPageIcon;
    case 'imap': return kMapFileIcon;
    case 'img ': return kImageIcon;
    case 'pdf ': return kPDFIcon;
    default: return kOtherFileIcon;
    }
}

}  // namespace

// The list is built on the first call and returned as is afterwards. Each bitmap adds exactly one
// 16x16 image, so the picture indexes follow the order of kStatusBitmaps.
CImageList* GetStatusImageList() {
    if (gStatusImages)
        return gStatusImages;
    gStatusImages = new CImageList;
    gStatusImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, 32, 16);
    for (unsigned id : kStatusBitmaps) {
        std::vector<uint32_t> pixels(16 * 16, 0);
        // A missing resource leaves an all-transparent image so that later indexes do not shift. A
        // row is read only up to its first zero entry.
        if (const AFX_BITMAP_RESOURCE* bitmap = AfxFindBitmap(id))
            for (int y = 0; y < std::min(bitmap->height, 16); ++y)
                for (int x = 0; x < std::min(bitmap->width, 16) && bitmap->rows[y] && bitmap->rows[y][x]; ++x) {
                    uint32_t pixel = AfxPicturePixel(bitmap->rows[y][x], 0xFF00FFu);
                    // The key colour passed to AfxPicturePixel becomes fully transparent, and
                    // every other pixel is made opaque.
                    pixels[size_t(y) * 16 + size_t(x)] = pixel == 0xFF00FFu ? 0 : (0xFF000000u | pixel);
                }
        gStatusImages->AddPixels(pixels.data(), 16, 16);
    }
    // Kind kReadOnlyMark (16) maps to picture 20, and the last picture (21) becomes the
    // missing-file overlay. DrawItem in the list draws these same indexes.
    gStatusImages->SetOverlayImage(kStatusKindIndex[kReadOnlyMark], kReadOnlyOverlay);
    gStatusImages->SetOverlayImage(int(std::size(kStatusBitmaps)) - 1, kMissingFileOverlay);
    return gStatusImages;
}

void FreeStatusImages() {
    delete gStatusImages;
    gStatusImages = nullptr;
    delete gTypeIcons;
    gTypeIcons = nullptr;
    delete gKindLabels;
    gKindLabels = nullptr;
}

// Maps an icon kind to its picture. For example, kMailIcon (15) gives 19, and kFrameSetIcon (20)
// gives 2.
static int KindImage(int kind) { return kStatusKindIndex[kind]; }

// The list is built first so that appended icons land after the fixed pictures. The cache is keyed
// by extension alone, so "a.html" and "b.html" share one icon even if their kinds differ.
int GetFileTypeIcon(int kind, const char* path) {
    GetStatusImageList();
    // Only file kinds can carry a desktop icon. Folders, anchors and the special folders always
    // get their fixed picture, and so does a file whose path is null or empty.
    bool typed = kind == kPageIcon || kind == kImageIcon || kind == kPDFIcon || kind == kOtherFileIcon || kind == kMapFileIcon;
    if (!typed || !path || !*path)
        return KindImage(kind);
    if (!gTypeIcons)
        gTypeIcons = new std::map<std::string, int>;
    std::string extension = Extension(path);
    auto found = gTypeIcons->find(extension);
    if (found != gTypeIcons->end())
        return found->second;
    if (!IsUNC(path)) {
        std::vector<uint32_t> pixels;
        if (ShellGetFileIcon(path, 16, pixels)) {
            int index = gStatusImages->AddPixels(pixels.data(), 16, 16);
            (*gTypeIcons)[extension] = index;
            return index;
        }
    }
    // A miss is asked again next time: the desktop may know the type by then.
    return KindImage(kind);
}

// Statuses that are not in the table, 0 and 2 included, read as the generic unknown-status text.
CString GetRemoteStatusLabel(int status) {
    static const std::map<int, unsigned> labels = {
        {1, 506}, {3, 195}, {6, 199}, {7, 208}, {8, 209}, {9, 271}, {10, 311}, {11, 313}, {12, 328},
        {13, 332}, {14, 350}, {15, 351}, {16, 368}, {17, 370}, {18, 373}, {19, 409}, {20, 421}, {21, 422},
        {22, 429}, {23, 437}, {24, 439}, {25, 440}, {26, 456}, {27, 460}, {28, 510}, {29, 511}, {30, 513},
        {31, 514}, {32, 522}};
    auto found = labels.find(status);
    return StatusText(found == labels.end() ? kUnknownStatus : found->second);
}

// Replaces a character reference with its single byte only when its value lies in 128..255. A lone
// '&', an "&;", or a reference with any other value is copied as written.
CString DecodeAnchorName(const char* name) {
    std::string text = name ? name : "", out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            size_t end = text.find(';', i + 1);
            if (end != std::string::npos && end > i + 1) {
                std::string entity = text.substr(i + 1, end - i - 1);
                int value = GetEntityValue(entity.c_str());
                if (value >= 128 && value <= 255) {
                    out += char(value);
                    i = end;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return CString(out.c_str());
}

// Starts from the generic file picture. A file takes its type icon, and a frame set overrides
// that. The display kind then sets the label and may replace the icon. An invalid handle gives
// that picture with the label left untouched.
int GetStatusIcon(const TURLHandle& handle, CString& label) {
    TURL* url = handle.IsValid() ? handle.GetURL() : nullptr;
    if (!url)
        return KindImage(kOtherFileIcon);
    std::string text = url->GetAsString(0);
    int icon = KindImage(kOtherFileIcon);
    if (url->IsFile(0)) {
        std::string path = url->GetAsFilename(1);
        icon = GetFileTypeIcon(KindOfType(url->GetType()), path.c_str());
    }
    if (url->GetMediaFormat() == 'hfst')
        icon = KindImage(kFrameSetIcon);
    bool folder = url->GetType() == 'dir ';
    // Only folders lose a trailing '/', so "images/" reads "images".
    auto dropSlash = [&] {
        if (folder && !text.empty() && text.back() == '/')
            text.pop_back();
    };
    switch (GetDisplayKind(url)) {
    case kInSite:
        // The site core keeps the folders above the root as its parents: the root still reads
        // as its whole path.
        if (!url->GetParent() || url == SiteRootURL()) {
            text = url->GetAsString(1);
            if (text.compare(0, 7, "file://") == 0)
                text.erase(0, 7);
        }
        dropSlash();
        break;
    case kMissingLink:
        if (IsURLNamed(url, kMissingLinksFolder)) {
            text = StatusText(kMissingLinksLabel).GetString();
            icon = KindImage(kMissingFolderIcon);
        }
        break;
    case kExternal:
        if (IsURLNamed(url, kExternalFolder)) {
            text = StatusText(kExternalLabel).GetString();
            icon = KindImage(kExternalFolderIcon);
            break;
        }
        if (url->GetService(0) == 'mail') {
            icon = KindImage(kMailIcon);
        } else {
            dropSlash();
            int status = url->GetRemoteStatus();
            bool externalFolder = IsExternalFolder(url);
            int base = externalFolder ? kExternalFolderUnverifiedIcon : kExternalUnverifiedIcon;
            // A remote status of 0 is unverified, 1 is found, and anything else counts as failed.
            // For example, an external folder with status 1 gives kind 18, which is picture 15.
            icon = KindImage(base + (status == 0 ? 0 : status == 1 ? 1 : 2));
        }
        // A URL under a parent loses a scheme-length prefix from the front, for example 5
        // characters for 'http' (the length of "http:"). The cut is never longer than the text.
        if (url->GetParent()) {
            size_t cut = 0;
            switch (url->GetService(0)) {
            case 'http':
            case 'news': cut = 5; break;
            case 'ftp ': cut = 4; break;
            case 'gofr':
            case 'mail':
            case 'tlnt': cut = 7; break;
            default: break;
            }
            text.erase(0, std::min(cut, text.size()));
        }
        break;
    case kOutsideFile:
        if (IsURLNamed(url, kLocalFolder)) {
            text = StatusText(kLocalLabel).GetString();
            icon = KindImage(kLocalFolderIcon);
            break;
        }
        dropSlash();
        // A parentless outside file loses "file:" in any letter case and all of its leading
        // slashes.
        if (!url->GetParent()) {
            if (strncasecmp(text.c_str(), "file:", 5) == 0)
                text.erase(0, 5);
            text.erase(0, text.find_first_not_of('/') == std::string::npos ? text.size() : text.find_first_not_of('/'));
        }
        break;
    }
    // An anchor shows its name without the '#', with high characters decoded. A bare "#" is kept.
    if (url->GetType() == 'anch' && text.size() > 1 && text[0] == '#')
        text = DecodeAnchorName(text.c_str() + 1).GetString();
    label = text.c_str();
    return icon;
}

// Folders, pages, anchors and frame sets get fixed texts. Other files are named by the desktop,
// and the answer is cached by upper-cased extension. Until the desktop answers, the label is
// "<EXT> " followed by the file text, as in the test's "XYZ File".
CString GetKindLabel(TURL* url) {
    if (!url)
        return CString();
    if (url->GetMediaFormat() == 'hfst')
        return StatusText(kFrameSetKind);
    switch (url->GetType()) {
    case 'dir ': return StatusText(kFolderKind);
    case 'html': return StatusText(kPageKind);
    case 'anch': return StatusText(kAnchorKind);
    default: break;
    }
    std::string extension = Upper(Extension(url->GetAsString(0)));
    if (!gKindLabels)
        gKindLabels = new std::map<std::string, CString>;
    auto found = gKindLabels->find(extension);
    if (found != gKindLabels->end())
        return found->second;
    CString fallback = StatusText(kFileKind);
    if (!extension.empty())
        fallback = (extension + " " + fallback.GetString()).c_str();
    // The site core's texts live in buffers that its next call reuses.
    std::string path = url->GetAsFilename(1);
    CString name;
    // The desktop is asked only for a file whose status is OK and whose path is not UNC. An empty
    // answer is cached as the fallback, so that extension is not asked about again.
    if (url->IsStatusOK(0) && !IsUNC(path.c_str()) && ShellGetTypeName(path.c_str(), name)) {
        if (name.IsEmpty())
            name = fallback;
        (*gKindLabels)[extension] = name;
        return name;
    }
    // An image the desktop could not name gets the image text. This answer is not cached.
    if (url->GetType() == 'img ')
        return StatusText(kImageKind);
    return fallback;
}

// Walks from the URL's parent up to, but not including, base; a null base walks to the top. Each
// ancestor's status label is put in front, ended by '/' unless it already ends with one, or by '#'
// when the URL below it is an anchor.
CString GetLabelPrefix(const TURLHandle& handle, TURL* base) {
    TURL* url = handle.GetURL();
    if (!url || GetDisplayKind(url) != kExternal)
        return CString();
    std::string prefix;
    TURL* below = url;
    for (TURL* at = url->GetParent(); at && at != base; below = at, at = at->GetParent()) {
        CString label;
        GetStatusIcon(TURLHandle(at), label);
        std::string text = label.GetString();
        if (!text.empty() && text.back() != '/')
            text += below->GetType() == 'anch' ? '#' : '/';
        prefix = text + prefix;
    }
    return CString(prefix.c_str());
}

// Always false while the site setting treats missing local externals as errors. Otherwise it flags
// files with a failing status that lie outside the site root and are not one of the three special
// folders.
bool IsMissingOutsideFile(TURL* url) {
    if (!url || !IsSiteOpen() || SSiteSettings::GetBooleanSetting(SSiteSettings::kMissingLocalExternsAreErrors))
        return false;
    return url->IsFile(0) && !url->IsStatusOK(0) && !IsURLNamed(url, kMissingLinksFolder) &&
           !IsURLNamed(url, kExternalFolder) && !IsURLNamed(url, kLocalFolder) && !url->IsWithin(SiteRootURL());
}

// Only in-site and outside files count. Folders never count, even when they cannot be modified.
bool IsReadOnlyFile(TURL* url) {
    if (!url)
        return false;
    int kind = GetDisplayKind(url);
    return (kind == kInSite || kind == kOutsideFile) && url->GetType() != 'dir ' && !url->CanBeModified(0);
}
