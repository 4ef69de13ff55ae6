/*
 * Routes the library's file calls through a table of procedures supplied by a file system, and
 * uses the built-in POSIX one whenever a null file system is given. Two lazily created lists are
 * shared: the registered file systems, unique by name, and every open-file record, so a native
 * handle or a path can be mapped back to its record. Opening makes the record, copies the path,
 * opens the handle and then starts progressive reading; closing undoes these in reverse. The
 * record keeps its own copy of the position, so setting the same position again skips the system
 * call.
 */
#include "doclib/support/io/file_system.h"

#include "doclib/support/io/posix_file_system.h"
#include "doclib/support/io/progressive_file.h"
#include "doclib/support/io/received_data.h"
#include "doclib/support/core/ptr_list.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

// Only pointers are kept, so unregistering and termination never destroy a file system.
QKPtrList* gFileSystems;
// Holds every record made by newOpenFile until it is closed.
QKPtrList* gOpenFiles;

QKFileSys* orDefault(QKFileSys* fs) { return fs ? fs : QKGetDefaultFileSys(); }

// A record whose file system is null is closed, so both cases raise fileErrIO.
void checkOpen(QKFile* file) {
  if (file == nullptr || file->fileSys == nullptr) QKRaise(fileErrIO);
}

void forgetOpenFile(QKFile* file) {
  if (gOpenFiles == nullptr) return;
  int32_t i = QKPtrListIndexOf(gOpenFiles, file);
  if (i >= 0) QKPtrListRemove(gOpenFiles, i);
}

}  // namespace

QKFileSys* QKGetDefaultFileSys(void) { return QKPosixFileSys(); }

// The first argument is ignored. A file system whose name is already registered is refused with 0.
QKBool QKFileRegisterFileSys(void*, QKFileSys* fileSys) {
  if (fileSys == nullptr) return 0;
  if (gFileSystems == nullptr) gFileSystems = QKPtrListNew(2);
  QKAtom name = fileSys->getName();
  for (int32_t i = 0; i < QKPtrListCount(gFileSystems); i++) {
    auto* fs = static_cast<QKFileSys*>(QKPtrListGet(gFileSystems, i));
    if (fs->getName() == name) return 0;
  }
  QKPtrListInsert(gFileSystems, QKPtrListCount(gFileSystems), fileSys);
  return 1;
}

QKBool QKFileUnregisterFileSys(void*, QKFileSys* fileSys) {
  if (gFileSystems == nullptr) return 0;
  int32_t i = QKPtrListIndexOf(gFileSystems, fileSys);
  if (i < 0) return 0;
  QKPtrListRemove(gFileSystems, i);
  return 1;
}

QKFileSys* QKFileGetFileSysByName(QKAtom name) {
  if (gFileSystems == nullptr) return nullptr;
  for (int32_t i = 0; i < QKPtrListCount(gFileSystems); i++) {
    auto* fs = static_cast<QKFileSys*>(QKPtrListGet(gFileSystems, i));
    if (fs->getName() == name) return fs;
  }
  return nullptr;
}

namespace {

// A zeroed record in the open-file list, or null with the error.
QKFile* newOpenFile(QKErrorCode* outError) {
  QKFile* volatile file = nullptr;
  QK_TRY
    file = static_cast<QKFile*>(QKcalloc(1, sizeof(QKFile)));
    if (file == nullptr) QKRaise(genErrNoMemory);
    if (gOpenFiles == nullptr) gOpenFiles = QKPtrListNew(12);
    QKPtrListInsert(gOpenFiles, QKPtrListCount(gOpenFiles), file);
  QK_CATCH
    if (file) {
      forgetOpenFile(file);
      QKfree(file);
    }
    *outError = QK_ERROR_CODE;
    return nullptr;
  QK_END_TRY
  return file;
}

// Copies the bytes of one file into another, 4096 at a time; 0 or the error met.
QKErrorCode copyFileBytes(QKFileSys* fromFileSys, QKPathName from, QKFileSys* toFileSys, QKPathName to) {
  QKFile* volatile source = nullptr;
  QKFile* volatile dest = nullptr;
  char* volatile block = nullptr;
  volatile QKErrorCode result = 0;
  QK_TRY
    QKFile* f = nullptr;
    QKErrorCode err = QKFileSysOpenFile(fromFileSys, from, kQKFileRead | kQKFileAcquire, &f);
    if (err) QKRaise(err);
    source = f;
    err = QKFileSysOpenFile(toFileSys, to, kQKFileWrite | kQKFileCreate, &f);
    if (err) QKRaise(err);
    dest = f;
    block = static_cast<char*>(QKmalloc(4096));
    if (block == nullptr) QKRaise(genErrNoMemory);
    int32_t n;
    while ((n = QKFileRead(source, block, 4096)) > 0) QKFileWrite(dest, block, n);
  QK_CATCH
    result = QK_ERROR_CODE;
  QK_END_TRY
  QKfree(block);
  if (source) QKFileClose(source);
  if (dest) QKFileClose(dest);
  return result;
}

}  // namespace

QKErrorCode QKFileSysOpenFile(QKFileSys* givenFileSys, QKPathName path, uint16_t mode, QKFile** outFile) {
  QKFileSys* const fileSys = orDefault(givenFileSys);
  // The out-pointer is cleared first, so every failure leaves it null.
  if (outFile) *outFile = nullptr;
  QKErrorCode err = 0;
  QKFile* file = newOpenFile(&err);
  if (file == nullptr) return err;
  file->path = fileSys->copyPathName(path);
  file->fileSys = fileSys;
  file->openMode = mode;
  file->position = 0;
  err = fileSys->open(file->path, mode, &file->handle);
  // The handle never opened, so the record is torn down by hand. QKFileClose would try to close
  // the handle.
  if (err != 0) {
    fileSys->releasePathName(file->path);
    forgetOpenFile(file);
    QKfree(file);
    return err;
  }
  // Once the handle is open, a failure to start progressive reading is undone with a full close.
  err = QKProgressiveFileStart(file, mode);
  if (err != 0) {
    QKFileClose(file);
    return err;
  }
  // The create bit is dropped, so QKFileReopen does not pass it again when it falls back to the
  // stored mode after a failed reopen.
  file->openMode = mode & ~kQKFileCreate;
  if (outFile) *outFile = file;
  return 0;
}

QKErrorCode QKFileReopen(QKFile* file, uint16_t mode) {
  if (file == nullptr || file->fileSys == nullptr) return fileErrIO;
  QKFileSys* fs = file->fileSys;
  uint16_t oldMode = file->openMode;
  // Progressive reading is stopped before the handle it reads through is closed.
  QKProgressiveFileStop(file);
  fs->close(file->handle);
  file->handle = nullptr;
  file->position = 0;
  file->openMode = mode;
  QKErrorCode err = fs->open(file->path, mode, &file->handle);
  // On failure the old mode is tried again, and progressive reading restarts if that open works.
  // The first error is returned either way, and the kept position stays 0.
  if (err != 0) {
    file->openMode = oldMode;
    if (fs->open(file->path, oldMode, &file->handle) == 0) QKProgressiveFileStart(file, oldMode);
    return err;
  }
  err = QKProgressiveFileStart(file, mode);
  if (err != 0) return err;
  file->openMode = mode & ~kQKFileCreate;
  return 0;
}

QKErrorCode QKFileClose(QKFile* file) {
  if (file == nullptr) return 0;
  QKErrorCode err = 0;
  // The record is removed from the list and freed whatever close returns, so the pointer must not
  // be used afterwards.
  QKProgressiveFileStop(file);
  if (file->fileSys) {
    err = file->fileSys->close(file->handle);
    file->fileSys->releasePathName(file->path);
  }
  forgetOpenFile(file);
  QKfree(file);
  return err;
}

void QKFileSetPos(QKFile* file, int32_t position) {
  checkOpen(file);
  // The system call is skipped when the kept copy already matches. This is why flush, set-length
  // and rename refresh that copy.
  if (position == file->position) return;
  QKErrorCode err = file->fileSys->setPos(file->handle, position);
  if (err) QKRaise(err);
  // The copy is updated only after the system accepts the move.
  file->position = position;
}

int32_t QKFileGetPos(QKFile* file) {
  checkOpen(file);
  return file->position;
}

void QKFileFlush(QKFile* file) {
  checkOpen(file);
  QKErrorCode err = file->fileSys->flush(file->handle);
  if (err == 0) err = file->fileSys->getPos(file->handle, &file->position);
  if (err) QKRaise(err);
}

int32_t QKFileGetEOF(QKFile* file) {
  checkOpen(file);
  int32_t length = 0;
  QKErrorCode err = file->fileSys->getEOF(file->handle, &length);
  if (err) QKRaise(err);
  return length;
}

void QKFileSetEOF(QKFile* file, int32_t length) {
  checkOpen(file);
  QKErrorCode err = file->fileSys->setEOF(file->handle, length);
  if (err == 0) err = file->fileSys->getPos(file->handle, &file->position);
  // Progressive reading is stopped even when a system call failed, before the error is raised.
  QKProgressiveFileStop(file);
  if (err) QKRaise(err);
}

int32_t QKFileRead(QKFile* file, void* buffer, int32_t count) {
  checkOpen(file);
  if (count <= 0) return 0;
  // Progressive files do not use the file system's read here.
  if (QKFileIsProgressive(file)) return QKProgressiveRead(file, buffer, count);
  QKErrorCode err = 0;
  int32_t n = file->fileSys->read(buffer, 1, count, file->handle, &err);
  // The position advances by whatever was read before any error is raised, so the copy matches the
  // handle after a partial read.
  file->position += n;
  if (err) QKRaise(err);
  return n;
}

int32_t QKFileWrite(QKFile* file, const void* buffer, int32_t count) {
  checkOpen(file);
  if (count <= 0) return 0;
  QKErrorCode err = 0;
  int32_t n = file->fileSys->write(buffer, 1, count, file->handle, &err);
  file->position += n;
  if (err) QKRaise(err);
  // A short write with no error code still raises.
  if (n < count) QKRaise(fileErrWrite);
  return n;
}

uint32_t QKFileSetMode(QKFile* file, uint32_t bits, uint32_t mask) {
  uint32_t old = file->mode;
  // Only the bits in the mask change. Example: old 1010, bits 0101 and mask 0011 give 1001, and
  // 1010 is returned.
  file->mode = (old & ~mask) | (bits & mask);
  return old;
}

QKFileSys* QKFileGetFileSys(QKFile* file) { return file->fileSys; }

QKPathName QKFileAcquirePathName(QKFile* file) {
  return file->fileSys ? file->fileSys->copyPathName(file->path) : nullptr;
}

QKBool QKFileGetMDFile(QKFile* file, QKMDFile* outHandle, QKFileSys** outFileSys) {
  if (outHandle) *outHandle = file->handle;
  if (outFileSys) *outFileSys = file->fileSys;
  return file->fileSys != nullptr;
}

QKBool QKFileFromMDFile(QKMDFile handle, QKFileSys* fileSys, QKFile** outFile) {
  if (gOpenFiles == nullptr) return 0;
  for (int32_t i = 0; i < QKPtrListCount(gOpenFiles); i++) {
    auto* f = static_cast<QKFile*>(QKPtrListGet(gOpenFiles, i));
    // A handle matches only together with its file system.
    if (f->handle == handle && f->fileSys == fileSys) {
      if (outFile) *outFile = f;
      return 1;
    }
  }
  return 0;
}

QKErrorCode QKFileSysRemove(QKFileSys* fileSys, QKPathName path) { return orDefault(fileSys)->remove(path); }

QKPathName QKFileSysCopyPathName(QKFileSys* fileSys, QKPathName path) {
  return orDefault(fileSys)->copyPathName(path);
}

void QKFileSysReleasePathName(QKFileSys* fileSys, QKPathName path) { orDefault(fileSys)->releasePathName(path); }

QKPathName QKFileSysCreatePathName(QKFileSys* fileSys, QKAtom kind, const void* data, const void* extra) {
  fileSys = orDefault(fileSys);
  // A procedure that is missing, or that lies past the record's stated size, raises
  // genErrMethodNotImplemented.
  if (!QKFileSysHas(fileSys, createPathName)) QKRaise(genErrMethodNotImplemented);
  return fileSys->createPathName(kind, data, extra);
}

char* QKFileSysDIPathFromPath(QKFileSys* fileSys, QKPathName path, QKPathName relativeTo) {
  fileSys = orDefault(fileSys);
  return fileSys->diPathFromPath ? fileSys->diPathFromPath(path, relativeTo) : nullptr;
}

QKPathName QKFileSysPathFromDIPath(QKFileSys* fileSys, const char* diPath, QKPathName relativeTo) {
  fileSys = orDefault(fileSys);
  return fileSys->pathFromDIPath ? fileSys->pathFromDIPath(diPath, relativeTo) : nullptr;
}

QKPathName QKFileSysAcquireFileSysPath(QKPathName path, QKFileSys* fromGiven, QKFileSys* toGiven) {
  QKFileSys* const fromFileSys = orDefault(fromGiven);
  QKFileSys* const toFileSys = orDefault(toGiven);
  // Within one file system the path is just copied.
  if (fromFileSys == toFileSys) return fromFileSys->copyPathName(path);
  if (QKFileSysHas(fromFileSys, acquireFileSysPath)) {
    QKPathName p = fromFileSys->acquireFileSysPath(path, toFileSys);
    if (p) return p;
  }
  // This runs when the source has no conversion, or its conversion gives null: the file's bytes
  // are copied into a temporary path in the target system.
  QKPathName target = toFileSys->getTempPathName(nullptr);
  if (target == nullptr) return nullptr;
  QKErrorCode err = copyFileBytes(fromFileSys, path, toFileSys, target);
  if (err) {
    // The temporary path is released before the error is raised.
    toFileSys->releasePathName(target);
    QKRaise(err);
  }
  return target;
}

uint32_t QKFileGetStatus(QKFile* file) {
  return QKFileSysHas(file->fileSys, getFlags) ? file->fileSys->getFlags(file->handle) : 0;
}

int16_t QKFileSetModeFlag(QKFile* file, int16_t value) {
  int16_t old = file->noWait;
  file->noWait = value;
  return old;
}

QKErrorCode QKFileCloseAndRemove(QKFile* file) {
  QKErrorCode result = 0;
  // Read before closing, since QKFileClose frees the record.
  QKFileSys* fs = file->fileSys;
  QKPathName volatile copy = nullptr;
  QK_TRY
    copy = fs->copyPathName(file->path);
    result = QKFileClose(file);
    // The file is removed only when the close succeeded.
    if (result == 0) result = fs->remove(copy);
  QK_CATCH
    result = fileErrFNF;
  QK_END_TRY
  if (copy) fs->releasePathName(copy);
  return result;
}

QKErrorCode QKFileRename(QKFile* file, QKPathName newPath) {
  QKErrorCode err = file->fileSys->rename(&file->handle, file->path, newPath);
  // The handle may have been replaced, whether the rename worked or not: the kept position must
  // follow it, or a later set-position to the old value would be skipped.
  int32_t position = 0;
  // Set to -1 when the position cannot be read, so a later set-position to any non-negative value
  // reaches the system.
  file->position = file->fileSys->getPos(file->handle, &position) == 0 ? position : -1;
  if (err == 0) {
    // The new path is copied before the old one is released. On failure the record keeps its old
    // path.
    QKPathName copy = file->fileSys->copyPathName(newPath);
    file->fileSys->releasePathName(file->path);
    file->path = copy;
  }
  return err;
}

QKBool QKFileIsSamePath(QKFile* file, QKPathName path, QKFileSys* fileSys) {
  // The file systems must match, with a null argument meaning the default, before the file system
  // is asked whether the paths name the same file.
  return file->fileSys == orDefault(fileSys) && file->fileSys->isSameFile(file->handle, file->path, path);
}

QKBool QKFileSysIsPathOpen(QKFileSys* fileSys, QKPathName path) {
  if (gOpenFiles == nullptr) return 0;
  for (int32_t i = 0; i < QKPtrListCount(gOpenFiles); i++)
    if (QKFileIsSamePath(static_cast<QKFile*>(QKPtrListGet(gOpenFiles, i)), path, fileSys)) return 1;
  return 0;
}

QKPathName QKFileSysGetTempPathName(QKFileSys* fileSys, QKPathName nearPath) {
  return orDefault(fileSys)->getTempPathName(nearPath);
}

QKAtom QKFileSysGetName(QKFileSys* fileSys) { return orDefault(fileSys)->getName(); }

QKErrorCode QKFileSysGetFileName(QKFileSys* fileSys, QKPathName path, char* buffer, int32_t bufferSize) {
  return orDefault(fileSys)->getFileName(path, buffer, bufferSize);
}

int32_t QKFileSysGetFreeSpace(QKFileSys* fileSys, QKPathName path) { return orDefault(fileSys)->getFreeSpace(path); }

int32_t QKFileSysSavedNotice(QKFileSys* fileSys, QKPathName path) {
  fileSys = orDefault(fileSys);
  return fileSys->savedNotice ? fileSys->savedNotice(path) : 0;
}

// The result is ignored, so a second call is simply refused as a duplicate name.
void QKFileLayerInit(void) { QKFileRegisterFileSys(nullptr, QKGetDefaultFileSys()); }

void QKFileLayerTerm(void) {
  QKCacheTerm();
  if (gOpenFiles) {
    // Records are freed without closing their handles or releasing their paths.
    for (int32_t i = 0; i < QKPtrListCount(gOpenFiles); i++) QKfree(QKPtrListGet(gOpenFiles, i));
    QKPtrListDestroy(gOpenFiles);
    gOpenFiles = nullptr;
  }
  if (gFileSystems) {
    // Only the list is destroyed, not the file systems in it.
    QKPtrListDestroy(gFileSystems);
    gFileSystems = nullptr;
  }
}
