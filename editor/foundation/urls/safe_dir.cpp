#include "editor/foundation/urls/safe_dir.h"

#include <unistd.h>

TSafeDir::TSafeDir(const char* folder) {
    if (!getcwd(fSaved, sizeof fSaved))
        fSaved[0] = 0;
    // When the folder cannot be made current there is nothing to bring back.
    if (folder && *folder && chdir(folder) != 0)
        fSaved[0] = 0;
}

TSafeDir::~TSafeDir() {
    // A saved folder that went away meanwhile leaves the current one as it is.
    if (fSaved[0]) {
        [[maybe_unused]] int ignored = chdir(fSaved);
    }
}
