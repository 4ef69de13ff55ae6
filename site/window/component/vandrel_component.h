#pragma once
// The site window component "Vandrel": the editor drives the site window through its commands
// (open, reload and close a site, gathering, verification, the page list, new page files).

#include "editor/embedding/components/component.h"
#include "site/window/component/upload_component.h"

class CVandrelComponent : public CVorrelsComponent {
public:
    CVandrelComponent();
    ~CVandrelComponent() override;
    void OnHostClosing() override;
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t a2, intptr_t a3) override;
};

// The component of the library, NULL while none is made.
CVandrelComponent* GetVandrelComponent();
// Makes the library's component when there is none (the library's load does).
void CreateVandrelComponent();
void DeleteVandrelComponent();

// The editor's script code, read when the component was made.
int GetScriptCode();

// The pages of the site (or of the edit-focus display's selection) in ascending order of text:
// the list command 0 answers.
const TURLTextList& CollectPageList(int withFrameSets, int wholeSite);
