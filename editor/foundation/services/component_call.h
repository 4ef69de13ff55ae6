#pragma once
// Requests to the program's components by name ("Tessary" is the editor's own). Once the
// component host has installed its transport, every request goes through it; until then a
// component may register a bare dispatch function here. A call that no one takes answers 0.

#include <cstdint>

typedef intptr_t (*TComponentDispatch)(long command, intptr_t a, intptr_t b, intptr_t c);

void RegisterComponent(const char* name, TComponentDispatch dispatch);
void UnregisterComponent(const char* name);
// A synchronous call with the sender "_none_".
intptr_t CallComponent(const char* target, long command, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0);

// The component host's way to its components. post set: the call is queued and answers 0.
typedef intptr_t (*TComponentTransport)(const char* sender, const char* target, long command, intptr_t a,
                                        intptr_t b, intptr_t c, int post);
// NULL takes the host's transport away again.
void SetComponentTransport(TComponentTransport transport);
TComponentTransport GetComponentTransport();

// Commands of the editor component, and the site component's file notice.
enum { kGetSiteSettingsCommand = 5, kGetImageFolderCommand = 11, kSiteFileNoticeCommand = 6 };
