#pragma once
// The bytes that have arrived for progressive files: one temporary cache file shared by all of
// them, and for each file a map of which of its byte ranges have arrived and where they lie in
// the cache. When the cache is full the oldest stored bytes are given up and count as missing.

#include <stdint.h>

#include "doclib/support/io/range_list.h"
#include "qk_files.h"

struct QKFileDataMap;

// What a progressive file's record points at: its map and two scratch lists for the
// questions a read asks of the map and the answers.
struct QKFileDataHolder {
  QKFileDataMap* map;
  QKRangeList* questions;
  QKRangeList* answers;
};

// Null when the cache cannot be made (no temporary name, no free space) or memory runs out.
QKFileDataHolder* QKFileDataMapNew(QKFile* file);
void QKFileDataMapFree(QKFileDataHolder* holder);
// Stores what has not arrived before; a final push ends the file at its last byte. Raises
// fileErrGeneral when no room can be made, genErrGeneral when the map is found broken, and the
// cache file's write errors.
void QKFileDataMapPut(QKFileDataMap* map, const void* data, int32_t offset, int32_t length, QKBool final);
// Clears the out list and adds every part of the ranges that has not arrived.
void QKFileDataMapMissing(QKFileDataMap* map, const QKRangeList* ranges, QKRangeList* out);
// Copies arrived bytes from the offset on, up to the first missing byte; the count copied.
int32_t QKFileDataMapCopy(QKFileDataMap* map, void* destination, int32_t offset, int32_t length);
// At library shut-down: closes and removes the cache file.
void QKCacheTerm(void);
