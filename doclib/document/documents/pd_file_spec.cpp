// File specs: their paths and file systems, made from paths and turned into paths.
#include "doclib/include/pd_file_spec.h"

#include <stddef.h>
#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/file_spec_handlers.h"
#include "doclib/document/documents/pd_values.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/io/file_system.h"

namespace {

// A handler procedure is used only when the handler is not null and its record's size reaches past
// that field. A null handler, or a record too short to hold the field, reads as having no
// procedure.
#define HANDLER_PROC(h, field) \
  ((h) != nullptr && (h)->size >= offsetof(PDFileSpecHandler, field) + sizeof((h)->field) ? (h)->field : nullptr)

QKFileSys* DocFileSys(PDDoc doc) { return QKFileGetFileSys(PDDocGetFile(doc)); }

// FS when it is a name; the null atom otherwise.
QKAtom NamedFileSys(ObxObj spec) {
  // Only a dictionary can carry FS; a string spec, or any other object, names no file system.
  if (ObxObjGetType(spec) != ObxTypeDict) return QKAtomNone;
  ObxObj fs = ObxDictGet(spec, kQKAtomFS);
  // An FS that is present but is not a name also counts as absent.
  return ObxObjGetType(fs) == ObxTypeName ? ObxNameValue(fs) : QKAtomNone;
}

// The string that names the path; null when there is none.
ObxObj PathString(PDFileSpec spec) {
  // A string spec is its own path. A dictionary with a named FS takes its F entry. Any other spec
  // tries its file system's name, then the name of the file system it resolves to, then F, and the
  // first key present wins.
  ObxObj path = ObxNewNull();
  if (ObxObjGetType(spec) == ObxTypeString) {
    path = spec;
  } else if (NamedFileSys(spec) != QKAtomNone) {
    path = ObxDictGet(spec, kQKAtomF);
  } else {
    QKFileSys* fileSys = PDFileSpecGetFileSys(spec);
    const QKAtom keys[] = {PDFileSpecGetFileSysName(spec), QKFileSysGetName(fileSys), kQKAtomF};
    for (QKAtom key : keys)
      if (ObxDictKnown(spec, key)) {
        path = ObxDictGet(spec, key);
        break;
      }
  }
  // A found value that is not a string is dropped, so callers only ever see a string or null.
  return ObxObjGetType(path) == ObxTypeString ? path : ObxNewNull();
}

// The file reference of the device-independent path: a string on the document's own file system,
// else a dictionary with the file system's name.
PDFileSpec SpecOfDIPath(PDDoc doc, QKFileSys* fileSys, const char* di) {
  ObxDoc* obx = PDDocGetObxDoc(doc);
  int32_t length = static_cast<int32_t>(strlen(di));
  // A path on the document's own file system needs no FS, so it is stored as a bare string; any
  // other file system gets a two-entry dictionary holding F and FS.
  if (fileSys == DocFileSys(doc)) return ObxNewString(obx, 1, di, length);
  ObxObj spec = ObxNewDict(obx, 1, 2);
  ObxDictPut(spec, kQKAtomF, ObxNewString(obx, 1, di, length));
  ObxDictPut(spec, kQKAtomFS, ObxNewName(obx, 0, QKFileSysGetName(fileSys)));
  return spec;
}

// Writing through the out parameter lets the caller build the spec inside a QK_TRY frame and keep
// the result after the frame closes.
void MakeSpec(PDDoc doc, QKFileSys* fileSys, const char* di, PDFileSpec* out) { *out = SpecOfDIPath(doc, fileSys, di); }

void ConvertPath(PDFileSpec spec, QKFileSys* fileSys, char* di, int32_t length, QKPathName relativeTo,
                 QKPathName* out) {
  // The buffer was sized for the measured length plus the terminator, and PDCopyOutText copies at
  // most size - 1 bytes, so passing length + 1 keeps the whole path.
  PDFileSpecGetDIPath(spec, di, length + 1);
  *out = QKFileSysPathFromDIPath(fileSys, di, relativeTo);
}

}  // namespace

// Only strings and dictionaries count as file specs.
QKBool PDFileSpecIsValid(ObxObj obj) {
  int32_t type = ObxObjGetType(obj);
  return type == ObxTypeString || type == ObxTypeDict;
}

PDFileSpec PDFileSpecFromObxObj(ObxObj obj) {
  if (!PDFileSpecIsValid(obj)) QKRaise(pdErrBadFileSpec);
  return obj;
}

ObxObj PDFileSpecGetObxObj(PDFileSpec fileSpec) { return fileSpec; }

PDDoc PDFileSpecGetDoc(PDFileSpec fileSpec) {
  // The type check runs first, so a spec that is neither a string nor a dictionary raises
  // pdErrBadFileSpec before any document lookup.
  PDFileSpecFromObxObj(fileSpec);
  PDDoc doc = PDDocFromObxObj(fileSpec);
  if (doc == nullptr) QKRaise(pdErrBadFileSpec);
  return doc;
}

QKAtom PDFileSpecGetFileSysName(PDFileSpec fileSpec) {
  PDDoc doc = PDFileSpecGetDoc(fileSpec);
  QKAtom named = NamedFileSys(fileSpec);
  // With no FS name, the spec belongs to the file system of its document's file.
  return named != QKAtomNone ? named : QKFileSysGetName(DocFileSys(doc));
}

QKFileSys* PDFileSpecGetFileSys(PDFileSpec fileSpec) {
  PDDoc doc = PDFileSpecGetDoc(fileSpec);
  // A string spec always lies on the document's file system. A dictionary gives null when it names
  // no FS, or when no handler is registered for the name it gives.
  if (ObxObjGetType(fileSpec) != ObxTypeDict) return DocFileSys(doc);
  QKAtom named = NamedFileSys(fileSpec);
  if (named == QKAtomNone) return nullptr;
  PDFileSpecEntry* entry = PDFileSpecFindHandler(DocFileSys(doc), named);
  return entry != nullptr ? entry->fileSys : nullptr;
}

// Returns the full path length even when the buffer is smaller: for "a/b" with bufferSize 2, the
// buffer gets "a" and 3 is returned. A null buffer or a bufferSize of 0 or less only measures.
int32_t PDFileSpecGetDIPath(PDFileSpec fileSpec, char* buffer, int32_t bufferSize) {
  PDFileSpecGetDoc(fileSpec);
  ObxObj path = PathString(fileSpec);
  int32_t length = 0;
  const uint8_t* bytes = ObxObjGetType(path) == ObxTypeString ? ObxStringValue(path, &length) : nullptr;
  // With no path string, length stays 0, so the result is 0 and any buffer gets an empty string.
  if (bytes == nullptr) bytes = reinterpret_cast<const uint8_t*>("");
  if (buffer != nullptr && bufferSize > 0) PDCopyOutText(bytes, length, buffer, bufferSize);
  return length;
}

PDFileSpec PDFileSpecNewFromQKPath(PDDoc doc, QKFileSys* given, QKPathName path, QKPathName relativeTo) {
  // The edit permission is checked before any file system or handler is touched.
  PDDocCheckPermission(doc, pdPermEdit);
  // Set once: it is kept across the frame below.
  QKFileSys* const volatile fileSys = given ? given : QKGetDefaultFileSys();
  // The handler is looked up first under the document's file system, then under the target file
  // system itself.
  PDFileSpecEntry* entry = PDFileSpecFindHandler(DocFileSys(doc), QKFileSysGetName(fileSys));
  if (entry == nullptr) entry = PDFileSpecFindHandler(fileSys, QKFileSysGetName(fileSys));
  // A handler with newFromPath builds the whole spec, and the generic conversion below is skipped.
  if (entry != nullptr && HANDLER_PROC(entry->handler, newFromPath) != nullptr)
    return entry->handler->newFromPath(entry->clientData, doc, path, relativeTo);
  char* di = QKFileSysDIPathFromPath(fileSys, path, relativeTo);
  // A path that the file system cannot convert gives a null object instead of raising.
  if (di == nullptr) return ObxNewNull();
  PDFileSpec spec = ObxNewNull();
  // The converted path is freed on both the normal and the raising path, and the error is raised
  // again after it is freed.
  QK_TRY
    MakeSpec(doc, fileSys, di, &spec);
  QK_CATCH
    QKfree(di);
    QK_RERAISE();
  QK_END_TRY
  QKfree(di);
  return spec;
}

QKPathName PDFileSpecAcquireQKPath(PDFileSpec fileSpec, QKPathName relativeTo) {
  PDDoc doc = PDFileSpecGetDoc(fileSpec);
  QKFileSys* docFileSys = DocFileSys(doc);
  // The handler lookup follows the same order as PDFileSpecNewFromQKPath: the document's file
  // system first, then the spec's own file system.
  PDFileSpecEntry* entry = PDFileSpecFindHandler(docFileSys, PDFileSpecGetFileSysName(fileSpec));
  if (entry == nullptr) {
    QKFileSys* own = PDFileSpecGetFileSys(fileSpec);
    entry = PDFileSpecFindHandler(own, QKFileSysGetName(own));
  }
  if (entry != nullptr && HANDLER_PROC(entry->handler, acquirePath) != nullptr) {
    QKPathName path = entry->handler->acquirePath(entry->clientData, fileSpec, relativeTo);
    // A handler that gives back null falls through to the generic conversion.
    if (path != nullptr) return path;
  }
  // A null buffer only measures the path; the allocation adds one byte for the terminator.
  int32_t length = PDFileSpecGetDIPath(fileSpec, nullptr, 0);
  char* di = static_cast<char*>(QKmallocOrRaise(static_cast<size_t>(length) + 1));
  QKPathName path = nullptr;
  QK_TRY
    ConvertPath(fileSpec, docFileSys, di, length, relativeTo, &path);
  QK_CATCH
    QKfree(di);
    QK_RERAISE();
  QK_END_TRY
  QKfree(di);
  return path;
}
