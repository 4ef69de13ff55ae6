#pragma once
// The bitmaps of the icons a page shows for what it cannot show as itself (anchors, comments,
// unknown tags): the bitmap resource of the icon's id where the resource library has one, else
// a small framed square, so that every icon has a size and a page reads whole.

#include "editor/model/elements/element_services.h"

class TShellIconBitmaps : public TIconBitmapSource {
public:
    TTransparentBitmap* MakeIconBitmap(int32_t iconId) override;
    // Installs the program's one source.
    static void InstallForProgram();
};
