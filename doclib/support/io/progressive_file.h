#pragma once
// Files whose bytes a client delivers over time: the library asks for the ranges it needs, the
// client pushes bytes as they come, and a read waits for missing bytes (calling the file
// system's yield meanwhile) or, in no-wait mode, fails at once so that the caller can retry.

#include "qk_files.h"

// Whether a file just opened with this mode is progressive; makes its map and request list and
// asks the client once with no ranges. Returns genErrNoMemory when they cannot be made.
QKErrorCode QKProgressiveFileStart(QKFile* file, uint16_t mode);
// Drops the map and the request list; the file then reads directly.
void QKProgressiveFileStop(QKFile* file);
QKBool QKFileIsProgressive(QKFile* file);
// The read of a progressive file, after the common checks.
int32_t QKProgressiveRead(QKFile* file, void* buffer, int32_t count);

// Asks the client for the ranges (pairs of offset and length) that have neither arrived nor
// been asked for; raises the request's error.
void QKFileRequestBytes(QKFile* file, const int32_t* ranges, int32_t count);
void QKFileClearRequests(QKFile* file);
// Clears the requests and tells the client they were withdrawn.
void QKFileDropRequests(QKFile* file);
