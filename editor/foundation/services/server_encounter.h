#pragma once
// Asking the user, once per server and per run, whether files on a network server may be
// examined. The answers are kept in two lists of upper-case server names.

#include "platform/mfc/cstring_array.h"

class TURL;

extern CStringArray gAcceptedServers;
extern CStringArray gRefusedServers;

// 1 when files of the URL's server must not be examined, else 0.
int CheckServerEncounter(TURL* url);
// The same for a path on a server: asks (when the site setting says so) about a server not
// answered yet.
int CheckServerName(const char* path, const char* server);
// Adds the server of a site's top URL to the accepted list.
void AcceptSiteServer(TURL* url);

// Asks the user about a server; answers IDOK or IDCANCEL. The server-encounter dialog by
// default; tests put their own answer in.
typedef int (*TServerQuestion)(const char* path, const char* server);
void SetServerQuestion(TServerQuestion question);
