#include "platform/win32/resources.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

typedef const char* (*FindStringProc)(uint32_t);
typedef const AFX_CURSOR_RESOURCE* (*FindCursorProc)(uint32_t);
typedef const AFX_BITMAP_RESOURCE* (*FindBitmapProc)(uint32_t);

void* gModule = nullptr;
FindStringProc gFindString = nullptr;
FindCursorProc gFindCursor = nullptr;
FindBitmapProc gFindBitmap = nullptr;

}  // namespace

const char* AfxGetProgramFolder() {
    static std::string folder;
    if (folder.empty()) {
        char path[PATH_MAX];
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
    if (gModule) return TRUE;
    std::string path = std::string(AfxGetProgramFolder()) + "/ZQLocal.so";
    gModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!gModule) return FALSE;
    gFindString = (FindStringProc)dlsym(gModule, "ZQLocalFindString");
    gFindCursor = (FindCursorProc)dlsym(gModule, "ZQLocalFindCursor");
    gFindBitmap = (FindBitmapProc)dlsym(gModule, "ZQLocalFindBitmap");
    if (!gFindString) {
        dlclose(gModule);
        gModule = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL AfxHasResourceModule() { return gModule != nullptr; }

void AfxFreeResourceModule() {
    if (gModule) dlclose(gModule);
    gModule = nullptr;
    gFindString = nullptr;
    gFindCursor = nullptr;
    gFindBitmap = nullptr;
}

const char* AfxFindString(UINT id) {
    // A process that never loaded the module explicitly (a tool, a test) loads it on first use.
    if (!gModule && !AfxLoadResourceModule()) return nullptr;
    return gFindString(id);
}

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
