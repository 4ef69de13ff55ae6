#pragma once
/* File systems and open files. Every byte the library reads from or writes to storage passes
   through a file system: a procedure record a client may supply, or the built-in one. */

#include "qk_types.h"

/* An opaque path name of one file system, made and freed only through its procedures (for the
   built-in file system: a zero-terminated POSIX path in library memory). */
typedef void* QKPathName;
/* A file system's own handle of an open file. */
typedef void* QKMDFile;
typedef struct QKFile QKFile;
typedef struct QKFileSys QKFileSys;

/* Mode bits of open. */
#define kQKFileRead 1
#define kQKFileWrite 2
#define kQKFileCreate 4
#define kQKFileAcquire 8

/* The file-system procedure record. `size` is the record's byte size: an optional procedure
   counts as present only when its slot is set and the size reaches past the slot's offset. */
struct QKFileSys {
  uint32_t size;
  QKErrorCode (*open)(QKPathName path, uint16_t mode, QKMDFile* outHandle);
  QKErrorCode (*close)(QKMDFile handle);
  QKErrorCode (*flush)(QKMDFile handle);
  QKErrorCode (*setPos)(QKMDFile handle, int32_t position);
  QKErrorCode (*getPos)(QKMDFile handle, int32_t* outPosition);
  QKErrorCode (*setEOF)(QKMDFile handle, int32_t length);
  QKErrorCode (*getEOF)(QKMDFile handle, int32_t* outLength);
  int32_t (*read)(void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError);
  int32_t (*write)(const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle,
                   QKErrorCode* outError);
  QKErrorCode (*remove)(QKPathName path);
  QKErrorCode (*rename)(QKMDFile* handle, QKPathName oldPath, QKPathName newPath);
  QKBool (*isSameFile)(QKMDFile handle, QKPathName openPath, QKPathName otherPath);
  QKErrorCode (*getFileName)(QKPathName path, char* buffer, int32_t bufferSize);
  QKPathName (*getTempPathName)(QKPathName nearPath);
  QKPathName (*copyPathName)(QKPathName path);
  char* (*diPathFromPath)(QKPathName path, QKPathName relativeTo);
  QKPathName (*pathFromDIPath)(const char* diPath, QKPathName relativeTo);
  void (*releasePathName)(QKPathName path);
  QKAtom (*getName)(void);
  int32_t (*getFreeSpace)(QKPathName path);
  int32_t (*savedNotice)(QKPathName path);
  /* Bit value 4: the file's bytes arrive progressively. */
  uint32_t (*getFlags)(QKMDFile handle);
  void* reserved23;
  void* reserved24;
  void* reserved25;
  void (*yield)(QKMDFile handle);
  /* Ranges are pairs of 32-bit words: offset, length. */
  QKErrorCode (*requestRanges)(QKMDFile handle, QKFile* file, const int32_t* ranges, int32_t rangeCount);
  uint32_t (*getStatus)(QKMDFile handle);
  QKPathName (*createPathName)(QKAtom kind, const void* data, const void* extra);
  QKPathName (*acquireFileSysPath)(QKPathName path, QKFileSys* otherFileSys);
  void (*dropRequests)(QKMDFile handle);
};

DORRICK_API QKFileSys* QKGetDefaultFileSys(void);
DORRICK_API QKBool QKFileRegisterFileSys(void* caller, QKFileSys* fileSys);
DORRICK_API QKBool QKFileUnregisterFileSys(void* caller, QKFileSys* fileSys);
DORRICK_API QKFileSys* QKFileGetFileSysByName(QKAtom name);

/* Returns 0 and the open file, or the error code and null. A null file system is the built-in one. */
DORRICK_API QKErrorCode QKFileSysOpenFile(QKFileSys* fileSys, QKPathName path, uint16_t mode, QKFile** outFile);
DORRICK_API QKErrorCode QKFileReopen(QKFile* file, uint16_t mode);
DORRICK_API QKErrorCode QKFileClose(QKFile* file);
/* These raise their errors. */
DORRICK_API void QKFileSetPos(QKFile* file, int32_t position);
DORRICK_API int32_t QKFileGetPos(QKFile* file);
DORRICK_API void QKFileFlush(QKFile* file);
DORRICK_API int32_t QKFileGetEOF(QKFile* file);
DORRICK_API void QKFileSetEOF(QKFile* file, int32_t length);
DORRICK_API int32_t QKFileRead(QKFile* file, void* buffer, int32_t count);
DORRICK_API int32_t QKFileWrite(QKFile* file, const void* buffer, int32_t count);
/* Delivers bytes of a progressive file (a file system whose getFlags has bit value 4); bytes
   past the file's known length are ignored. Returns the arrival time, or 0 for other files. */
DORRICK_API int32_t QKFilePushData(QKFile* file, const void* data, int32_t offset, int32_t length);
DORRICK_API uint32_t QKFileSetMode(QKFile* file, uint32_t bits, uint32_t mask);
DORRICK_API QKFileSys* QKFileGetFileSys(QKFile* file);
DORRICK_API QKPathName QKFileAcquirePathName(QKFile* file);
DORRICK_API QKBool QKFileGetMDFile(QKFile* file, QKMDFile* outHandle, QKFileSys** outFileSys);
DORRICK_API QKBool QKFileFromMDFile(QKMDFile handle, QKFileSys* fileSys, QKFile** outFile);

DORRICK_API QKErrorCode QKFileSysRemove(QKFileSys* fileSys, QKPathName path);
DORRICK_API QKPathName QKFileSysCopyPathName(QKFileSys* fileSys, QKPathName path);
DORRICK_API void QKFileSysReleasePathName(QKFileSys* fileSys, QKPathName path);
DORRICK_API QKPathName QKFileSysCreatePathName(QKFileSys* fileSys, QKAtom kind, const void* data, const void* extra);
DORRICK_API char* QKFileSysDIPathFromPath(QKFileSys* fileSys, QKPathName path, QKPathName relativeTo);
DORRICK_API QKPathName QKFileSysPathFromDIPath(QKFileSys* fileSys, const char* diPath, QKPathName relativeTo);
DORRICK_API QKPathName QKFileSysAcquireFileSysPath(QKPathName path, QKFileSys* fromFileSys, QKFileSys* toFileSys);
/* The built-in file system's path name of a plain platform path, made absolute. */
DORRICK_API QKPathName QKPathFromPlatformPath(const char* platformPath);
