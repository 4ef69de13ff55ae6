/*
 * Keeps one process-wide component host pointer and one transport callback. Each setter replaces
 * its value, and each getter returns the last value set, or null before any set.
 */
#include "platform/win32/component_message.h"

namespace {

void* gComponentHost = nullptr;
AFXCOMPONENTTRANSPORT gComponentTransport = nullptr;

}  // namespace

void AfxSetComponentHost(void* host) { gComponentHost = host; }

void* AfxGetComponentHost() { return gComponentHost; }

void AfxSetComponentTransport(AFXCOMPONENTTRANSPORT transport) { gComponentTransport = transport; }

AFXCOMPONENTTRANSPORT AfxGetComponentTransport() { return gComponentTransport; }
