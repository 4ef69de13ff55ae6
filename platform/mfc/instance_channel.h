#pragma once
// WM_COPYDATA between copies of the program, and the first-instance lock. A copy listens under
// its main window's class name on a local socket in the user's runtime folder; another copy of
// the same user finds it there and sends it a message, to which the listener answers. Nobody
// else can reach it: the folder is the user's own and closed to others, and each end checks that
// the peer runs as the same user. A message that is not well formed is dropped unanswered.

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"
#include "platform/win32/window_types.h"

typedef uintptr_t ULONG_PTR;

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
};

// The largest message that travels between copies.
constexpr DWORD kAfxCopyDataLimit = 65536;

// The folder of the program's sockets and locks: $XDG_RUNTIME_DIR/tessary when XDG_RUNTIME_DIR
// is a folder of the user closed to others, else tessary-<uid> in $TMPDIR (or /tmp), made with
// mode 0700 and used only when it is a real folder of the user closed to others. Empty when
// neither can be had safely.
CString AfxGetRuntimeFolder();

// What a listener does with a message: its answer goes back to the sender. The data belongs to
// the caller for the call only.
typedef std::function<LRESULT(WPARAM wParam, const COPYDATASTRUCT& data)> AFX_COPYDATA_RECEIVER;

// Listens under the class name: each message is handed to receiver on the user-interface thread
// from the event loop. FALSE when a running copy listens under the name already or there is no
// safe folder. A listener left by a copy that ended is replaced.
BOOL AfxListenForCopyData(const char* className, AFX_COPYDATA_RECEIVER receiver);
void AfxStopListeningForCopyData(const char* className);

// Whether a copy of the same user listens under the class name (the running copy's main window
// is found).
BOOL AfxFindListeningCopy(const char* className);
// Sends the message to the copy that listens under the class name and waits up to
// timeoutMilliseconds for its answer; any thread may call it. TRUE and *answer when it answered.
BOOL AfxSendCopyData(const char* className, WPARAM wParam, const COPYDATASTRUCT& data, LRESULT* answer,
                     DWORD timeoutMilliseconds);

// Whether the peer of a connected local socket runs as the user.
BOOL AfxPeerIsUser(int socket, uid_t user);

// The named lock of the first instance (the platform's named mutex): made, or found made by
// another running copy (*existed set). It lasts until AfxCloseInstanceLock or the process's end.
// NULL when there is no safe folder.
HANDLE AfxCreateInstanceLock(const char* name, BOOL* existed);
void AfxCloseInstanceLock(HANDLE lock);
