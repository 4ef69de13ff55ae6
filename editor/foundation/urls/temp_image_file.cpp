/*
 * Makes, names and later removes a file that holds an image which had no valid URL. The
 * constructor returns at once unless the services set by SetTempImageServices are all present and
 * the image's URL is missing or invalid. Create then takes a name either from a save dialog or
 * from the numbered names in the image folder, writes the image through WriteImageFile and tells
 * the site about the file. The destructor removes the file unless keep is set; while other handles
 * still hold its URL, the path waits in a process-wide list that RemoveUnreferencedTempImageFiles
 * sweeps later. Both ways of naming draw on the shared gImageCounter.
 */
#include "editor/foundation/urls/temp_image_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/component_call.h"
#include "editor/foundation/services/site_file_notice.h"
#include "editor/foundation/urls/path_name.h"
#include "editor/foundation/urls/url_status.h"
#include "platform/mfc/file_dialog.h"
#include "platform/win32/path_form.h"

// The dialog path increments before it proposes a name, so its first proposal carries 2. The
// folder path uses the current value and then increments, so its first name carries 1.
int TTempImageFile::gImageCounter = 1;

namespace {

enum { kImageBaseName = 501, kImageSaveFilter = 273 };
constexpr int kGIF = 'igif';
constexpr int kJPEG = 'ijpg';

// Stays empty until SetTempImageServices fills it. Create calls GetImageURL without checking it,
// which relies on the constructor having returned early when any of the three pointers was unset.
TTempImageServices gServices;

// Files whose temporary image file went while other handles still held their URL.
struct TPendingFile {
    TURLHandle url;
    std::string path;
};
// A function-local static is built on first use, so it is ready however early a destructor or the
// idle sweep runs.
std::vector<TPendingFile>& Pending() {
    static std::vector<TPendingFile> pending;
    return pending;
}

// Only the handle given holds the URL.
bool OnlyHolder(const TURLHandle& handle) {
    TURL* url = handle.GetURL();
    // A count of at most 1 means the given handle is the only holder. The deleted-URL marker never
    // counts as a single holder.
    return url && url != TURLHandle::kDeletedURL && url->GetRefCount() <= 1;
}

CString Text(unsigned id) {
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

void SetTempImageServices(const TTempImageServices& services) { gServices = services; }

TTempImageFile::TTempImageFile(THTMLElement* element, int ask) : made(0), keep(1) {
    THTMLElement* image = element && gServices.GetImageElement ? gServices.GetImageElement(element) : nullptr;
    if (!image || !gServices.GetImageURL || !gServices.SaveImage)
        return;
    TURLHandle* current = gServices.GetImageURL(image);
    if (current && current->IsValid())
        return;
    Create(image, ask);
}

TTempImageFile::~TTempImageFile() {
    // The sweep runs first, so files left by earlier objects can go even when this object's own
    // file is kept.
    RemoveUnreferencedTempImageFiles();
    if (!made || keep)
        return;
    if (OnlyHolder(url)) {
        std::remove(spec.FullPath());
        return;
    }
    // The pending entry stores the handle. The sweep later asks whether that stored handle is the
    // URL's only holder before it removes the file.
    Pending().push_back({url, spec.FullPath()});
}

void TTempImageFile::RemoveUnreferencedTempImageFiles() {
    std::vector<TPendingFile>& pending = Pending();
    for (size_t i = 0; i < pending.size();) {
        // An entry whose handle has no URL is removed as well.
        if (OnlyHolder(pending[i].url) || !pending[i].url.GetURL()) {
            std::remove(pending[i].path.c_str());
            // i is not advanced here, because erase moves the next entry into index i.
            pending.erase(pending.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void TTempImageFile::Create(THTMLElement* image, int ask) {
    // GIF is the default. In the dialog, only the first filter keeps GIF; any other filter index
    // switches to JPEG.
    int format = kGIF;
    int folderAnswer = 0;
    bool named = false;
    CString base = Text(kImageBaseName);
    if (ask) {
        // With the counter at 1, the proposed name is "<base>2.gif". A cancel puts the counter
        // back to 1 before the throw, so the next proposal uses 2 again.
        ++gImageCounter;
        CString proposed;
        proposed.Format("%s%d.gif", base.GetString(), gImageCounter);
        CString filter = Text(kImageSaveFilter);
        CFileDialog dialog(FALSE, nullptr, proposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
        if (dialog.DoModal() != IDOK) {
            --gImageCounter;
            throw kThrownFailure;
        }
        if (dialog.nFilterIndex != 1)
            format = kJPEG;
        CString path = dialog.GetPathName();
        // When the user types no extension, one that matches the chosen format is added. For
        // example, "photo" with the second filter becomes "photo.jpg".
        if (dialog.GetFileExt().IsEmpty())
            path += format == kJPEG ? ".jpg" : ".gif";
        spec = TFileSpec(path);
    } else {
        // named marks a free name: WriteImageFile then refuses a file that already exists instead
        // of replacing it.
        folderAnswer = MakeUniqueImageFileName(&spec, base, "gif");
        named = true;
    }
    if (!WriteImageFile(image, spec, format, named))
        throw kThrownMissingOrBadState;
    made = 1;
    // The URL is read only after the write, because SaveImage is what points the element's image
    // URL at the new file.
    if (TURLHandle* saved = gServices.GetImageURL(image))
        url = *saved;
    UpdateModDate();
    // The folder is announced only for a name taken in the image folder, and only when
    // GetImageFolder answered non-zero.
    if (named && folderAnswer) {
        if (TURL* folder = GetParentFolder(url.GetURL()))
            NotifySiteOfFile('fpSF', TURLHandle(folder));
    }
    NotifySiteOfFile('fpSF', url);
}

int TTempImageFile::WriteImageFile(THTMLElement* image, const TFileSpec& file, int format, int freeName) {
    const char* path = file.FullPath();
    if (!path[0] || !gServices.SaveImage)
        return 0;
    // The name is claimed before anything is written, so a file that appears meanwhile is
    // never written into nor removed: it is replaced whole, if the user chose it, or left alone.
    int fd = open(path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        if (!gServices.SaveImage(image, path, format)) {
            std::remove(path);
            return 0;
        }
        return 1;
    }
    // An existing file under a name that was meant to be free is a failure. So is any error other
    // than EEXIST.
    if (errno != EEXIST || freeName)
        return 0;
    // A file the user chose to replace goes only when the whole new image stands beside it.
    TPathName temp(path);
    std::string title = temp.GetFileTitle();
    // The temporary file is made in the target's own folder, so the rename below stays within one
    // folder.
    if (!temp.MakeTempFileName(title.c_str(), 0))
        return 0;
    std::string tempPath = temp.GetPath();
    // When either the save or the rename fails, only the temporary file is removed and the
    // existing file keeps its content.
    if (!gServices.SaveImage(image, tempPath.c_str(), format) || rename(tempPath.c_str(), path) != 0) {
        std::remove(tempPath.c_str());
        return 0;
    }
    return 1;
}

void TTempImageFile::UpdateModDate() {
    if (TURL* file = url.GetURL(); file && file != TURLHandle::kDeletedURL)
        file->UpdateModDate();
}

int TTempImageFile::GetImageFolder(CString* folder) {
    // The folder buffer's address travels as an integer argument, and the component's answer is
    // returned unchanged.
    return static_cast<int>(CallComponent("Tessary", kGetImageFolderCommand, reinterpret_cast<intptr_t>(folder)));
}

int TTempImageFile::MakeUniqueImageFileName(TFileSpec* out, const char* base, const char* extension) {
    CString folder;
    int answer = GetImageFolder(&folder);
    // An empty result here means the folder could not be turned into a full path.
    std::string full = TFileSpec(folder).FullPath();
    // A folder with no full path gives no name: a name at the root would be another place.
    if (full.empty()) {
        *out = TFileSpec(nullptr);
        return answer;
    }
    // A trailing separator is dropped so that the format below does not double it. For example,
    // "/site/img/" becomes "/site/img".
    if (IsPathSeparator(full.back()))
        full.pop_back();
    CString path;
    do {
        // Example: base "image", counter at 3 and "image3.gif" already present. The loop tries
        // image3.gif, then image4.gif, and leaves the counter at 5.
        path.Format("%s%c%s%d.%s", full.c_str(), kPathSeparator, base ? base : "", gImageCounter++,
                    extension ? extension : "");
        *out = TFileSpec(path);
    } while (out->Exists());
    return answer;
}
