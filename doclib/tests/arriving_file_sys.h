#pragma once
// The entries the test file systems of one arriving file fill alike: the file is read only (every
// change is refused), keeps no position of its own, and a path names itself.

#include "qk_error_codes.h"
#include "qk_files.h"

inline QKFileSys ReadOnlyFileSys() {
  QKFileSys fs = {};
  fs.size = sizeof(QKFileSys);
  fs.flush = [](QKMDFile) -> QKErrorCode { return 0; };
  fs.setPos = [](QKMDFile, int32_t) -> QKErrorCode { return 0; };
  fs.getPos = [](QKMDFile, int32_t* out) -> QKErrorCode {
    *out = 0;
    return 0;
  };
  fs.setEOF = [](QKMDFile, int32_t) -> QKErrorCode { return fileErrWrite; };
  fs.write = [](const void*, int32_t, int32_t, QKMDFile, QKErrorCode* e) -> int32_t {
    *e = fileErrWrite;
    return 0;
  };
  fs.remove = [](QKPathName) -> QKErrorCode { return fileErrWrite; };
  fs.rename = [](QKMDFile*, QKPathName, QKPathName) -> QKErrorCode { return fileErrWrite; };
  fs.isSameFile = [](QKMDFile, QKPathName a, QKPathName b) -> QKBool { return a == b; };
  fs.getTempPathName = [](QKPathName) -> QKPathName { return nullptr; };
  fs.copyPathName = [](QKPathName p) -> QKPathName { return p; };
  fs.releasePathName = [](QKPathName) {};
  fs.getFreeSpace = [](QKPathName) -> int32_t { return 0; };
  return fs;
}
