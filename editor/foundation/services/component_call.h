#pragma once
// Requests to the program's components by name ("Tessary" is the editor's own): a component
// registers its dispatch function, and a call to a component that is not registered answers 0.

#include <cstdint>

typedef intptr_t (*TComponentDispatch)(long command, intptr_t a, intptr_t b, intptr_t c);

void RegisterComponent(const char* name, TComponentDispatch dispatch);
void UnregisterComponent(const char* name);
intptr_t CallComponent(const char* target, long command, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0);

// Commands of the editor component, and the site component's file notice.
enum { kGetSiteSettingsCommand = 5, kGetImageFolderCommand = 11, kSiteFileNoticeCommand = 6 };

class TURLHandle;

// Tells the site component that the URL's file changed: 'fpSF' after a save, 'fpRF' after a
// removal; it gets the file's path.
void NotifySiteOfFile(int code, const TURLHandle& url);
