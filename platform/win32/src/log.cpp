/*
 * Sends warnings to the sink installed by AfxSetLogSink, or to standard error with a fixed prefix
 * when no sink is set. A null text is logged as an empty line.
 */
#include "platform/win32/log.h"

#include <cstdio>

namespace {

AFXLOGSINK gLogSink = nullptr;

}  // namespace

void AfxLogWarning(const char* text) {
    const char* line = text ? text : "";
    if (gLogSink) {
        gLogSink(line);
        return;
    }
    std::fprintf(stderr, "Tessary: warning: %s\n", line);
    std::fflush(stderr);
}

void AfxSetLogSink(AFXLOGSINK sink) { gLogSink = sink; }
