#pragma once
// The site core's component "Brevane" and the library's load and unload: the editor's script
// and case-sensitivity settings, learnt from the editor component "Tessary".

#include <cstdint>

#include "editor/embedding/components/component.h"
#include "site/Kernel/brevane_api.h"

inline namespace brevane {

// Commands of the editor component that the site core sends.
enum {
    kTessarySiteSettings = 5,
    kTessarySiteNotice = 6,
    kTessaryScript = 24,
    kTessaryCharset = 25,
    kTessaryCaseSensitive = 26,
};

class BREVANE_API CBrevaneComponent : public CVorrelsComponent {
public:
    // Registers as "Brevane"; asks the editor for its script and sets the text encoding mode.
    CBrevaneComponent();

    // Command 0 stores its first argument as the case-sensitivity setting; every command
    // answers 0.
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override;

    // The script the editor had when the component was made (0 without an editor).
    static int GetScript();
    // The encoding mode of a script: 1 gives 4, 3 gives 7, 2 gives 8, 25 gives 10, others 1.
    static int EncodingModeOfScript(int script);
    // The editor's "Case Sensitive" preference, asked at the first question; command 0 replaces it.
    static int IsCaseSensitive();
};

// The library's load: makes the component. Its unload: frees the handle table, the URL table,
// the scheme names and every token, then deletes the component.
BREVANE_API void BrevaneAttach();
BREVANE_API void BrevaneDetach();

}  // namespace brevane
