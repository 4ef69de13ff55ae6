/*
 * Loads a shared library named ZQLocal.so from the running executable's folder and passes lookups
 * of strings, cursors, bitmaps and menu, accelerator and toolbar row tables on to functions that
 * library exports. The library handle and the export pointers are file-level state that every
 * lookup shares. Each lookup loads the library on first use, so calling AfxLoadResourceModule
 * beforehand is optional. Only the string export is required: a library without it is closed again
 * and the load fails. Any other export that is missing makes its own lookup return null.
 */
#include "platform/win32/resources.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Signatures of the module's exports. A row lookup returns a table's rows and takes a pointer
// through which the row count comes back.
typedef const char* (*FindStringProc)(uint32_t);
typedef const AFX_CURSOR_RESOURCE* (*FindCursorProc)(uint32_t);
typedef const AFX_BITMAP_RESOURCE* (*FindBitmapProc)(uint32_t);
typedef const void* (*FindRowsProc)(uint32_t, size_t*);

// Stays null until a load succeeds. Every lookup treats it as the loaded flag.
void* gModule = nullptr;
FindStringProc gFindString = nullptr;
FindCursorProc gFindCursor = nullptr;
FindBitmapProc gFindBitmap = nullptr;
FindRowsProc gFindMenu = nullptr;
FindRowsProc gFindAccelerators = nullptr;
FindRowsProc gFindToolBar = nullptr;

// The rows of a table the module looks up by id; NULL when it or the table is missing.
const void* FindRows(FindRowsProc& proc, UINT id, size_t* count) {
    *count = 0;
    // The count is zeroed first, so a caller sees zero rows on every null return.
    if (!gModule && !AfxLoadResourceModule())
        return nullptr;
    // An optional export can be absent even when the module loaded; that gives null instead of a
    // call.
    return proc ? proc(id, count) : nullptr;
}

}  // namespace

// Computed once and cached. For "/opt/app/bin/tool" the result is "/opt/app/bin"; it falls back to
// "." when the link can't be read.
const char* AfxGetProgramFolder() {
    static std::string folder;
    if (folder.empty()) {
        char path[PATH_MAX];
        // One byte is held back because readlink writes no terminating zero.
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) {
            path[n] = 0;
            folder = path;
            folder.erase(folder.rfind('/'));
        }
        if (folder.empty()) folder = ".";
    }
    return folder.c_str();
}

BOOL AfxLoadResourceModule() {
    // A second call returns TRUE without opening the library again.
    if (gModule) return TRUE;
    std::string path = std::string(AfxGetProgramFolder()) + "/ZQLocal.so";
    gModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gModule) return FALSE;
    gFindString = (FindStringProc)dlsym(gModule, "ZQLocalFindString");
    gFindCursor = (FindCursorProc)dlsym(gModule, "ZQLocalFindCursor");
    gFindBitmap = (FindBitmapProc)dlsym(gModule, "ZQLocalFindBitmap");
    gFindMenu = (FindRowsProc)dlsym(gModule, "ZQLocalFindMenu");
    gFindAccelerators = (FindRowsProc)dlsym(gModule, "ZQLocalFindAccelerators");
    gFindToolBar = (FindRowsProc)dlsym(gModule, "ZQLocalFindToolBar");
    // Only this export is mandatory. AfxFindString depends on it being non-null whenever gModule
    // is set.
    if (!gFindString) {
        dlclose(gModule);
        gModule = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL AfxHasResourceModule() { return gModule != nullptr; }

// Every pointer is cleared, so a later lookup reloads the module from scratch.
void AfxFreeResourceModule() {
    if (gModule) dlclose(gModule);
    gModule = nullptr;
    gFindString = nullptr;
    gFindCursor = nullptr;
    gFindBitmap = nullptr;
    gFindMenu = nullptr;
    gFindAccelerators = nullptr;
    gFindToolBar = nullptr;
}

const char* AfxFindString(UINT id) {
    // A process that never loaded the module explicitly (a tool, a test) loads it on first use.
    if (!gModule && !AfxLoadResourceModule()) return nullptr;
    // This pointer is non-null here, because a load without the string export is undone.
    return gFindString(id);
}

// The dlopen handle itself serves as the resource handle.
HINSTANCE AfxGetResourceHandle() { return gModule; }

const AFX_CURSOR_RESOURCE* AfxFindCursor(UINT id) {
    if (!gModule && !AfxLoadResourceModule()) return nullptr;
    return gFindCursor ? gFindCursor(id) : nullptr;
}

const AFX_BITMAP_RESOURCE* AfxFindBitmap(UINT id) {
    if (!gModule && !AfxLoadResourceModule())
        return nullptr;
    return gFindBitmap ? gFindBitmap(id) : nullptr;
}

const AFX_MENU_ROW_RESOURCE* AfxFindMenu(UINT id, size_t* count) {
    return static_cast<const AFX_MENU_ROW_RESOURCE*>(FindRows(gFindMenu, id, count));
}

const AFX_ACCEL_RESOURCE* AfxFindAccelerators(UINT id, size_t* count) {
    return static_cast<const AFX_ACCEL_RESOURCE*>(FindRows(gFindAccelerators, id, count));
}

const AFX_TOOLBAR_BUTTON_RESOURCE* AfxFindToolBar(UINT id, size_t* count) {
    return static_cast<const AFX_TOOLBAR_BUTTON_RESOURCE*>(FindRows(gFindToolBar, id, count));
}

// Maps one code character to a packed 24-bit colour. Any character not listed gives the caller's
// clear value.
uint32_t AfxPicturePixel(char code, uint32_t clear) {
    switch (code) {
    case 'X': return 0x000000;
    case '.': return 0xFFFFFF;
    case 'o': return 0x808080;
    case 'r': return 0xFF0000;
    case 'g': return 0x00FF00;
    case 'y': return 0xFFD800;
    case 'b': return 0x0000C0;
    default: return clear;
    }
}
