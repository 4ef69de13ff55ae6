#pragma once
// The window message that carries every request between components, sent to the program's
// main window, and the kinds of request its wParam names. Its lParam is the request record of
// the component host.

#include "platform/win32/types.h"

// WM_USER + 500.
constexpr UINT kComponentMessage = 0x0400 + 500;

enum EComponentMessageKind {
    kComponentRegister = 1,
    kComponentUnregister = 2,
    kComponentSend = 3,  // synchronous: the record lives on the caller's stack
    kComponentPost = 4,  // queued: the host deletes the record after the call
};

// The process's one component host, shared by every library of the process as they share this
// layer: the host object and the call that every library's component requests go through while
// it stands. NULL when there is none.
typedef intptr_t (*AFXCOMPONENTTRANSPORT)(const char* sender, const char* target, long command, intptr_t a,
                                          intptr_t b, intptr_t c, int post);
void AfxSetComponentHost(void* host);
void* AfxGetComponentHost();
void AfxSetComponentTransport(AFXCOMPONENTTRANSPORT transport);
AFXCOMPONENTTRANSPORT AfxGetComponentTransport();
