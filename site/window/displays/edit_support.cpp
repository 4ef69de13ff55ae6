/*
 * Holds the process's one edit-focus display, telling the previous holder before switching; a
 * destroyed holder clears it.
 */
#include "site/window/displays/edit_support.h"

namespace {
MEditSupport* gEditFocus = nullptr;
}

MEditSupport::~MEditSupport() {
    if (gEditFocus == this)
        gEditFocus = nullptr;
}

void SetEditFocus(MEditSupport* display) {
    if (display == gEditFocus)
        return;
    if (MEditSupport* old = gEditFocus)
        old->LoseEditFocus();
    gEditFocus = display;
}

MEditSupport* GetEditFocus() { return gEditFocus; }
