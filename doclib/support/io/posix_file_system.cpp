/*
 * Implements the library's file-system function table over POSIX descriptors and paths;
 * QKPosixFileSys hands out the one table, and the functions here are reached only through it. A
 * handle is a descriptor plus one, so descriptor 0 never looks like a null handle. Path names are
 * zero-terminated strings allocated with QKmalloc, and fsReleasePathName frees them. Failed system
 * calls become library codes, either through QKPosixError or as the plain general, read or write
 * failure. The table also converts between absolute paths and device-independent text, names
 * temporary files and measures free space.
 */
#include "doclib/support/io/posix_file_system.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/error_tables.h"
#include "qk_atoms.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

// System errors travel as error system 13, whose table is keyed by the numbers the library has
// always used for these conditions. Any other errno passes as itself ("errno 28."), unless a row
// has its number: then it would read as that row's condition, and is the general failure.
QKErrorCode QKPosixError(int e) {
  // Common errnos map straight to a named condition, and several may share one: EMFILE and ENFILE
  // both give WinTooManyErr, EACCES and EPERM both give WinAccessErr.
  switch (e) {
    case ENOENT: return WinBadFileErr;
    case ENOTDIR: return WinBadPathErr;
    case EMFILE: case ENFILE: return WinTooManyErr;
    case EACCES: case EPERM: return WinAccessErr;
    case EBADF: return WinBadHdlErr;
    case ENOMEM: return WinMemErr;
    case EROFS: return WinWrPermErr;
    case EBUSY: case ETXTBSY: return WinShareErr;
    case ENODEV: case ENXIO: return WinDeviceErr;
    case EEXIST: case EISDIR: case ENOTEMPTY: return WinExistsErr;
    case EIO: return WinGeneralErr;
    default: break;
  }
  const QKErrorTable* table = QKErrorTableOfSystem(QKErrorSystem(WinGeneralErr));
  for (uint32_t i = 0; i < table->count; i++)
    if (table->rows[i].osNumber == (e & 0xFFFF)) return WinGeneralErr;
  // Only the low 16 bits are compared and kept, so an errno of 28 with no row becomes 0x400D001C.
  return QKErrorCode(0x400D0000 | (e & 0xFFFF));
}

namespace {

// Handle 1 stands for descriptor 0. A null handle turns back into -1, which the system calls
// reject with EBADF.
int fdOf(QKMDFile handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)) - 1; }
QKMDFile handleOf(int fd) { return reinterpret_cast<QKMDFile>(static_cast<intptr_t>(fd) + 1); }

// Copies length bytes and adds the terminator, so the text need not be terminated itself. Returns
// null when QKmalloc fails.
char* newPath(const char* text, size_t length) {
  char* p = static_cast<char*>(QKmalloc(length + 1));
  if (p == nullptr) return nullptr;
  memcpy(p, text, length);
  p[length] = 0;
  return p;
}
char* newPath(const char* text) { return newPath(text, strlen(text)); }

// The create flag wins over write: it opens read-write and truncates any existing file to zero
// bytes. With neither flag the file opens read-only. New files get 0666 less the process umask,
// and O_CLOEXEC keeps the descriptor out of programs this process runs. The handle stays null on
// any failure.
QKErrorCode fsOpen(QKPathName path, uint16_t mode, QKMDFile* outHandle) {
  *outHandle = nullptr;
  if (path == nullptr) return fileErrGeneral;
  int flags;
  if (mode & kQKFileCreate) flags = O_RDWR | O_CREAT | O_TRUNC;
  else if (mode & kQKFileWrite) flags = O_RDWR;
  else flags = O_RDONLY;
  int fd = ::open(static_cast<const char*>(path), flags | O_CLOEXEC, 0666);
  if (fd < 0) return QKPosixError(errno);
  *outHandle = handleOf(fd);
  return 0;
}

// A failed close reports the general failure, not the translated errno.
QKErrorCode fsClose(QKMDFile handle) { return ::close(fdOf(handle)) == 0 ? 0 : fileErrGeneral; }

// Reaching the disk is part of the flush: a save that replaces a file relies on it.
QKErrorCode fsFlush(QKMDFile handle) { return fsync(fdOf(handle)) == 0 ? 0 : QKPosixError(errno); }

// A position that puts the offset below zero makes lseek fail with EINVAL, and that is reported as
// the general failure.
QKErrorCode fsSetPos(QKMDFile handle, int32_t position) {
  return lseek(fdOf(handle), position, SEEK_SET) < 0 ? fileErrGeneral : 0;
}

// A zero-offset SEEK_CUR seek reads the position without moving it.
QKErrorCode fsGetPos(QKMDFile handle, int32_t* outPosition) {
  off_t p = lseek(fdOf(handle), 0, SEEK_CUR);
  if (p < 0) return fileErrGeneral;
  *outPosition = static_cast<int32_t>(p);
  return 0;
}

// Moves the position to the new end before truncating, so the next read or write starts there.
// ftruncate also extends a shorter file with zero bytes.
QKErrorCode fsSetEOF(QKMDFile handle, int32_t length) {
  if (fsSetPos(handle, length)) return fileErrGeneral;
  return ftruncate(fdOf(handle), length) == 0 ? 0 : fileErrGeneral;
}

QKErrorCode fsGetEOF(QKMDFile handle, int32_t* outLength) {
  int fd = fdOf(handle);
  // Finds the size by seeking to the end and back, so the caller's position is kept. If the seek
  // back fails, the position is left at the end and the general failure is returned.
  off_t here = lseek(fd, 0, SEEK_CUR);
  off_t end = here < 0 ? -1 : lseek(fd, 0, SEEK_END);
  if (end < 0 || lseek(fd, here, SEEK_SET) < 0) return fileErrGeneral;
  // Positions are 32-bit; a larger file reads as its first 2 GB.
  *outLength = end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
  return 0;
}

// Calls op until total bytes have moved: a short count loops for the rest, and EINTR retries the
// same call. A 0 (end of file) stops early with the count so far. Any other failure sets the given
// error and returns 0, even after some bytes moved. Example: total 10, op returns 4 then 0, so the
// result is 4 with no error.
template <typename Transfer>
int32_t transfer(Transfer op, int32_t total, QKErrorCode failure, QKErrorCode* outError) {
  *outError = 0;
  int32_t done = 0;
  while (done < total) {
    ssize_t n = op(done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *outError = failure;
      return 0;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

// The size asked is itemSize × itemCount bytes, and the result counts bytes, not items.
int32_t fsRead(void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
  int fd = fdOf(handle);
  char* b = static_cast<char*>(buffer);
  return transfer([&](int32_t at, int32_t n) { return ::read(fd, b + at, n); }, itemSize * itemCount,
                  fileErrRead, outError);
}

int32_t fsWrite(const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
  int fd = fdOf(handle);
  const char* b = static_cast<const char*>(buffer);
  int32_t n = transfer([&](int32_t at, int32_t k) { return ::write(fd, b + at, k); }, itemSize * itemCount,
                       fileErrWrite, outError);
  return n;
}

QKErrorCode fsRemove(QKPathName path) {
  if (path == nullptr) return fileErrGeneral;
  // unlink removes the name only; a descriptor already open on the file goes on working until it
  // is closed.
  return unlink(static_cast<const char*>(path)) == 0 ? 0 : QKPosixError(errno);
}

// A close that fails may have lost written bytes: such a file does not take the new name.
QKErrorCode fsRename(QKMDFile* handle, QKPathName oldPath, QKPathName newPath) {
  // The descriptor is closed before the rename, and the handle is cleared at once. After a
  // successful rename the new name is reopened read-only, whatever the earlier mode. Otherwise the
  // old path is reopened read-only and the close's or the rename's errno is returned.
  int failure = ::close(fdOf(*handle)) == 0 ? 0 : errno;
  *handle = nullptr;
  if (failure == 0) {
    if (::rename(static_cast<const char*>(oldPath), static_cast<const char*>(newPath)) == 0)
      return fsOpen(newPath, kQKFileRead, handle);
    failure = errno;
  }
  fsOpen(oldPath, kQKFileRead, handle);
  return QKPosixError(failure);
}

// Names compare case-sensitively here; two names of one file (links) are the same file too.
QKBool fsIsSameFile(QKMDFile, QKPathName openPath, QKPathName otherPath) {
  if (openPath == nullptr || otherPath == nullptr) return 0;
  const char* a = static_cast<const char*>(openPath);
  const char* b = static_cast<const char*>(otherPath);
  // Equal strings count as one file without touching the disk. Otherwise both names must exist and
  // share device and inode, so a name that does not exist is never the same file as another.
  if (strcmp(a, b) == 0) return 1;
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Takes the text after the last slash, or the whole path when there is none; a path ending in a
// slash gives an empty name. The name is cut to bufferSize - 1 bytes and terminated. A bufferSize
// of 0 or less writes nothing and still succeeds.
QKErrorCode fsGetFileName(QKPathName path, char* buffer, int32_t bufferSize) {
  if (path == nullptr) return fileErrGeneral;
  const char* p = static_cast<const char*>(path);
  const char* slash = strrchr(p, '/');
  const char* name = slash ? slash + 1 : p;
  if (bufferSize > 0) {
    size_t n = strlen(name);
    if (n > static_cast<size_t>(bufferSize - 1)) n = bufferSize - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
  }
  return 0;
}

// A new, empty file with a unique name, created exclusively so that no other process can take
// the name between choosing it and opening it.
QKPathName makeTempFile(const char* folder, size_t folderLength, const char* prefix) {
  char name[PATH_MAX];
  // Example: folder "/data/docs" (length 10) and prefix "aa" give "/data/docs/aaXXXXXX". A folder
  // that already ends in '/' gets no second slash. mkstemp replaces the six trailing X characters.
  int n = snprintf(name, sizeof name, "%.*s%s%sXXXXXX", static_cast<int>(folderLength), folder,
                   folderLength && folder[folderLength - 1] != '/' ? "/" : "", prefix);
  if (n < 0 || n >= static_cast<int>(sizeof name)) return nullptr;
  int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  ::close(fd);
  return newPath(name);
}

// With a nearby path, the file goes into that path's folder (for "/a/b.pdf" the folder is "/a/"),
// or into "./" when the path has no slash. Without one, it goes into TMPDIR when that names an
// existing folder, else into /tmp.
QKPathName fsGetTempPathName(QKPathName nearPath) {
  if (nearPath) {
    const char* p = static_cast<const char*>(nearPath);
    const char* slash = strrchr(p, '/');
    if (slash) return makeTempFile(p, slash - p + 1, "aa");
    return makeTempFile("./", 2, "aa");
  }
  const char* dir = getenv("TMPDIR");
  struct stat st;
  if (dir == nullptr || *dir == 0 || stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) dir = "/tmp";
  return makeTempFile(dir, strlen(dir), "Zyro");
}

QKPathName fsCopyPathName(QKPathName path) { return path ? newPath(static_cast<const char*>(path)) : nullptr; }

void fsReleasePathName(QKPathName path) { QKfree(path); }

// Splits off the leading components that two absolute paths share and writes the relative form.
char* relativeForm(const char* target, const char* base) {
  // Equal paths return the absolute path itself, not an empty relative one. Example: target
  // "/a/b/c.pdf" and base "/a/d/e.pdf" share "/a/" (common 3). The base's rest "d/e.pdf" holds one
  // slash, so ups is 1, and the result is "../b/c.pdf" in 11 bytes.
  if (strcmp(target, base) == 0) return newPath(target);
  // Common folder prefix, counted in whole components.
  size_t common = 0;
  // common advances only at a slash, so "/ab/x" and "/ac/y" share just "/".
  for (size_t i = 0; target[i] && target[i] == base[i]; i++)
    if (target[i] == '/') common = i + 1;
  int ups = 0;
  for (const char* b = base + common; *b; b++)
    if (*b == '/') ups++;
  size_t rest = strlen(target + common);
  char* out = static_cast<char*>(QKmalloc(3 * ups + rest + 1));
  if (out == nullptr) return nullptr;
  char* o = out;
  // memcpy returns its destination, so adding 3 steps past each "../" written.
  for (int i = 0; i < ups; i++) o = static_cast<char*>(memcpy(o, "../", 3)) + 3;
  // Copies rest + 1 bytes, so the terminator comes along.
  memcpy(o, target + common, rest + 1);
  return out;
}

// Device-independent text is the POSIX path itself: there are no drives or servers here.
char* fsDIPathFromPath(QKPathName path, QKPathName relativeTo) {
  if (path == nullptr) return nullptr;
  const char* p = static_cast<const char*>(path);
  const char* r = static_cast<const char*>(relativeTo);
  // The result is relative only when both paths are absolute; otherwise the path is copied as it
  // stands.
  if (r == nullptr || r[0] != '/' || p[0] != '/') return newPath(p);
  return relativeForm(p, r);
}

QKPathName fsPathFromDIPath(const char* diPath, QKPathName relativeTo) {
  if (diPath == nullptr) return nullptr;
  const char* t = diPath;
  // A leading "//" collapses to a single slash.
  if (t[0] == '/' && t[1] == '/') t++;
  const char* r = static_cast<const char*>(relativeTo);
  char full[PATH_MAX];
  // Relative text is resolved against the folder of relativeTo, and each leading "../" drops one
  // folder from its end. Example: base "/a/d/e.pdf", text "../b/c.pdf": the folder starts as
  // "/a/d" (4), the "../" cuts it to "/a" (2), and the result is "/a/b/c.pdf".
  if (t[0] != '/' && r != nullptr) {
    const char* slash = strrchr(r, '/');
    size_t folder = slash ? slash - r : 0;
    while (strncmp(t, "../", 3) == 0) {
      t += 3;
      while (folder > 0 && r[folder - 1] != '/') folder--;
      if (folder > 0) folder--;  // the slash before the dropped folder
    }
    // When the folder shrinks to nothing, an absolute base keeps its slash: "../../x" against
    // "/a/e" gives "/x".
    int n = snprintf(full, sizeof full, "%.*s%s%s", static_cast<int>(folder), r, folder || r[0] == '/' ? "/" : "", t);
    if (n < 0 || n >= static_cast<int>(sizeof full)) return nullptr;
  } else {
    if (strlen(t) >= sizeof full) return nullptr;
    strcpy(full, t);
  }
  struct stat st;
  // The result is null unless something exists at the final path.
  if (stat(full, &st) != 0) return nullptr;
  return newPath(full);
}

QKAtom fsGetName(void) { return kQKAtomDOS; }

int32_t fsGetFreeSpace(QKPathName path) {
  if (path == nullptr) return -1;
  char folder[PATH_MAX];
  const char* p = static_cast<const char*>(path);
  const char* slash = strrchr(p, '/');
  // The folder holding the path is used: "/x" gives "/", and a name with no slash gives ".". The
  // bytes free to unprivileged users (f_bavail blocks of f_frsize bytes) are capped at 0x7FFFFFFF,
  // and -1 reports any failure.
  size_t n = slash ? (slash == p ? 1 : slash - p) : 1;
  if (n >= sizeof folder) return -1;
  if (slash) memcpy(folder, p, n), folder[n] = 0;
  else strcpy(folder, ".");
  struct statvfs vfs;
  if (statvfs(folder, &vfs) != 0) return -1;
  unsigned long long bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(bytes);
}

QKPathName fsCreatePathName(QKAtom kind, const void* data, const void*) {
  // Only the "Cstring" kind is accepted; any other raises genErrBadParm.
  if (kind != QKAtomFromString("Cstring")) QKRaise(genErrBadParm);
  return QKPathFromPlatformPath(static_cast<const char*>(data));
}

// The slots follow QKFileSys's field order, starting with its size. The null slots are operations
// this table does not provide.
QKFileSys gPosixFileSys = {
    sizeof(QKFileSys), fsOpen, fsClose, fsFlush, fsSetPos, fsGetPos, fsSetEOF, fsGetEOF, fsRead, fsWrite,
    fsRemove, fsRename, fsIsSameFile, fsGetFileName, fsGetTempPathName, fsCopyPathName, fsDIPathFromPath,
    fsPathFromDIPath, fsReleasePathName, fsGetName, fsGetFreeSpace,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, fsCreatePathName, nullptr, nullptr};

}  // namespace

QKFileSys* QKPosixFileSys(void) { return &gPosixFileSys; }

// Absolute paths are copied. Relative ones are joined to the current folder, but if that folder
// cannot be read or the join would reach PATH_MAX, the text is copied as it stands instead of
// returning null.
QKPathName QKPathFromPlatformPath(const char* platformPath) {
  if (platformPath == nullptr) return nullptr;
  if (platformPath[0] == '/') return newPath(platformPath);
  char cwd[PATH_MAX];
  char full[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return newPath(platformPath);
  int n = snprintf(full, sizeof full, "%s/%s", cwd, platformPath);
  if (n < 0 || n >= static_cast<int>(sizeof full)) return newPath(platformPath);
  return newPath(full);
}
