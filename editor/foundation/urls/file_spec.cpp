#include "editor/foundation/urls/file_spec.h"

#include "editor/foundation/urls/path_name.h"
#include "platform/win32/path_form.h"

int16_t TFileSpec::error = 0;

TFileSpec::TFileSpec(const char* name, int) {
    fPath[0] = 0;
    if (!name) {
        error = 0;
        return;
    }
    // The empty name is the current folder, as the system's full path of it is.
    error = GetFullPathName(*name ? name : ".", fPath, sizeof fPath) ? 0 : -1;
}

bool TFileSpec::Exists() const { return fPath[0] && PathExists(fPath); }
