#pragma once
// A file of its own for an image that was pasted or dropped into a page without one, made in
// the image folder so that the page can link to it.

#include "editor/foundation/urls/file_spec.h"
#include "editor/foundation/urls/url_handle.h"
#include "platform/win32/cstring.h"

class THTMLElement;

// What the image elements lend to temporary image files; the image subsystem sets them at
// start-up. Without them no file is made.
struct TTempImageServices {
    // The image element an element stands for: an 'imag' element itself, the 'imag' element an
    // 'icon' element holds; NULL for any other.
    THTMLElement* (*GetImageElement)(THTMLElement* element) = nullptr;
    // The element's image URL (TImageElement::GetImageURL).
    TURLHandle* (*GetImageURL)(THTMLElement* image) = nullptr;
    // Saves the element's image into the file in the format ('igif' or 'ijpg') and points its
    // image URL at the file; answers whether it did.
    int (*SaveImage)(THTMLElement* image, const char* path, int format) = nullptr;
};
void SetTempImageServices(const TTempImageServices& services);

class TTempImageFile {
public:
    // Makes the file when the element's image has no valid URL; ask lets the user name it.
    // Throws long 0 when the user cancels, long 1 when the file cannot be made.
    TTempImageFile(THTMLElement* element, int ask);
    // Removes the made file when keep is clear and no other handle refers to its URL; while
    // others still do, the file waits for RemoveUnreferencedTempImageFiles.
    ~TTempImageFile();
    TTempImageFile(const TTempImageFile&) = delete;
    TTempImageFile& operator=(const TTempImageFile&) = delete;

    void UpdateModDate();

    // "<folder>/<base><n>.<extension>" in the image folder, for the first n from the image
    // counter on that names no file; answers GetImageFolder's answer.
    static int MakeUniqueImageFileName(TFileSpec* out, const char* base, const char* extension);
    // Saves the image into the file: a free name is claimed exclusively; a file that exists (the
    // user chose to replace it) is replaced only by a complete image, so a failed save keeps
    // it. Answers whether the file holds the image; a failure leaves no new file.
    static int WriteImageFile(THTMLElement* image, const TFileSpec& file, int format, int freeName);
    // The image folder, from the editor component.
    static int GetImageFolder(CString* folder);
    // Removes the files left by temporary image files whose URLs nothing refers to any more;
    // the application calls it when idle and at exit.
    static void RemoveUnreferencedTempImageFiles();

    // The image counter, shared by both ways of naming; starts at 1.
    static int gImageCounter;

    TURLHandle url;
    TFileSpec spec;
    int made;
    // Set while the file is wanted; the inserting command clears it when the insertion ended
    // undone.
    int keep;

private:
    void Create(THTMLElement* image, int ask);
};
