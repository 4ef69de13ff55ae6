#pragma once
// A fixture for tests of the document layer: files written into the scratch folder, opened as
// documents, and saved in full or incrementally through the object layer's save.

#include <string>

#include "doclib/document/documents/doc_record.h"
#include "doclib/include/obx_save.h"
#include "doclib/include/pd_save.h"
#include "doclib/support/io/file_system.h"
#include "doclib/tests/started_library.h"
#include "testing/raised_code.h"
#include "testing/scratch_folder.h"

class DocumentFiles : public StartedLibrary {
 protected:
  std::string Put(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    ScratchFolder::Put(path, bytes);
    return path;
  }
  PDDoc Open(const std::string& path) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); });
    QKFileSysReleasePathName(nullptr, p);
    EXPECT_EQ(code, 0) << path;
    return doc;
  }
  // The document save: incremental onto the document's own file without a path and flag
  // PDSaveFull, else as the flags say.
  QKErrorCode SaveDoc(PDDoc doc, uint16_t flags, const std::string& path = "", QKFileSys* fileSys = nullptr) {
    QKPathName p = path.empty() ? nullptr : QKPathFromPlatformPath(path.c_str());
    QKErrorCode code = CodeRaisedBy([&] { PDDocSave(doc, flags, p, fileSys, nullptr, nullptr); });
    if (p) QKFileSysReleasePathName(nullptr, p);
    return code;
  }
  // A document whose values are stale afterwards: it reads the new file from then on.
  QKErrorCode SaveFull(PDDoc doc, const std::string& path) { return Save(doc, path, kObxSaveFull); }
  // Appends a section to the document's own file at the path, through a handle that may write.
  QKErrorCode SaveIncremental(PDDoc doc, const std::string& path) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKFile* file = nullptr;
    QKErrorCode code = QKFileSysOpenFile(nullptr, p, kQKFileRead | kQKFileWrite, &file);
    QKFileSysReleasePathName(nullptr, p);
    if (code != 0) return code;
    ObxSaveParams params{sizeof(ObxSaveParams), nullptr, nullptr, 0, nullptr, nullptr};
    code = CodeRaisedBy([&] { ObxDocSaveToFile(PDDocGetObxDoc(doc), file, 0, &params); });
    QKErrorCode closed = QKFileClose(file);
    return code != 0 ? code : closed;
  }

 private:
  QKErrorCode Save(PDDoc doc, const std::string& path, uint32_t flags) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    ObxSaveParams params{sizeof(ObxSaveParams), nullptr, nullptr, 0, nullptr, nullptr};
    QKErrorCode code = CodeRaisedBy([&] { ObxDocSaveToPath(PDDocGetObxDoc(doc), nullptr, p, flags, &params); });
    QKFileSysReleasePathName(nullptr, p);
    return code;
  }
};
