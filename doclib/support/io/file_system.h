#pragma once
// The open-file record, the registries of file systems and open files, and the file calls the
// library keeps to itself.

#include "qk_files.h"

struct QKFile {
  QKPathName path;      // the file system's own copy
  QKFileSys* fileSys;   // null marks a closed record
  QKMDFile handle;
  void* receivedMap;    // progressive files only
  void* requestList;    // progressive files only
  int32_t position;     // the library's copy of the current position
  uint32_t stateFlags;  // 1 stopped by the user, 2 timed out, 4 unusable
  int32_t waitDepth;
  int16_t noWait;
  uint32_t mode;        // client bits of QKFileSetMode
  uint16_t openMode;    // mode bits of the last open, create bit cleared
  int32_t lastArrival;
  int32_t timeOut;
};

// Whether the record holds the named optional procedure: set, and the size reaches past it.
#define QKFileSysHas(fs, slot) \
  ((fs)->slot != nullptr && (fs)->size > offsetof(QKFileSys, slot))

uint32_t QKFileGetStatus(QKFile* file);
int16_t QKFileSetModeFlag(QKFile* file, int16_t value);
QKErrorCode QKFileCloseAndRemove(QKFile* file);
QKErrorCode QKFileRename(QKFile* file, QKPathName newPath);
QKBool QKFileIsSamePath(QKFile* file, QKPathName path, QKFileSys* fileSys);
QKBool QKFileSysIsPathOpen(QKFileSys* fileSys, QKPathName path);
QKPathName QKFileSysGetTempPathName(QKFileSys* fileSys, QKPathName nearPath);
QKAtom QKFileSysGetName(QKFileSys* fileSys);
QKErrorCode QKFileSysGetFileName(QKFileSys* fileSys, QKPathName path, char* buffer, int32_t bufferSize);
int32_t QKFileSysGetFreeSpace(QKFileSys* fileSys, QKPathName path);
int32_t QKFileSysSavedNotice(QKFileSys* fileSys, QKPathName path);

// Support-layer start and stop: registers the built-in file system; frees the registries
// (records still open are freed without closing their files).
void QKFileLayerInit(void);
void QKFileLayerTerm(void);
