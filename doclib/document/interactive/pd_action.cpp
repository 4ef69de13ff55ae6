// Actions: made from subtypes, destinations and file references, read, and stored in the
// dictionaries of links and bookmarks.
#include "doclib/document/interactive/action_dict.h"

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/documents/guarded_calls.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/io/file_system.h"

namespace {

bool IsBareDest(ObxObj obj) {
  int32_t type = ObxObjGetType(obj);
  return type == ObxTypeName || type == ObxTypeString || type == ObxTypeArray;
}

// A new dictionary that holds only S, naming the subtype. The caller adds the rest of the keys and
// destroys the dictionary when a later step fails.
ObxObj NewActionDict(PDDoc doc, QKAtom subtype) {
  ObxDoc* obx = PDDocGetObxDoc(doc);
  ObxObj action = ObxNewDict(obx, 1, 4);
  ObxDictPut(action, kQKAtomS, ObxNewName(obx, 0, subtype));
  return action;
}

// A file reference the library made: an indirect string, or a dictionary with one under F.
void DestroyFileSpec(PDFileSpec spec) {
  if (ObxObjGetType(spec) == ObxTypeDict) {
    ObxObj path = ObxDictGet(spec, kQKAtomF);
    if (ObxObjIsIndirect(path)) ObxObjDestroy(path);
  }
  if (ObxObjIsIndirect(spec)) ObxObjDestroy(spec);
}

// Everything NewRemoteAction builds, kept in one struct so that its catch block sees how far
// MakeRemote got. spec and action start as null and stay null until they are made.
struct RemoteParts {
  PDDoc doc;
  ObxObj dest;
  PDDoc destDoc;
  QKPathName path;
  QKPathName destPath;
  PDFileSpec spec;
  PDAction action;
};

void MakeRemote(RemoteParts* p) {
  QKFileSys* fileSys = QKFileGetFileSys(PDDocGetFile(p->doc));
  QKFileSys* destFileSys = QKFileGetFileSys(PDDocGetFile(p->destDoc));
  // The source document's own path is passed only when both files are on one file system;
  // otherwise null goes in its place.
  p->spec = PDFileSpecNewFromQKPath(p->doc, destFileSys, p->destPath, fileSys == destFileSys ? p->path : nullptr);
  // A GoToR without its file names nothing.
  if (!PDFileSpecIsValid(p->spec)) QKRaise(pdErrBadAction);
  p->action = NewActionDict(p->doc, kQKAtomGoToR);
  ObxDictPut(p->action, kQKAtomF, p->spec);
  ObxDictPut(p->action, kQKAtomD, p->dest);
}

// Makes a GoToR action that points at dest in destDoc's file. A path name is acquired from each
// file's file system and released again on both the success path and the failure path. Any
// failure, including a file without a path, comes out as pdErrBadAction.
PDAction NewRemoteAction(PDDoc doc, ObxObj dest, PDDoc destDoc) {
  QKFile* file = PDDocGetFile(doc);
  QKFile* destFile = PDDocGetFile(destDoc);
  RemoteParts parts{doc, dest, destDoc, QKFileAcquirePathName(file), QKFileAcquirePathName(destFile),
                    ObxNewNull(), ObxNewNull()};
  QK_TRY
    if (parts.path == nullptr || parts.destPath == nullptr) QKRaise(pdErrBadAction);
    MakeRemote(&parts);
  QK_CATCH
    // Nothing half-made stays behind: the dictionary and its file reference go again.
    QK_TRY
      if (ObxObjGetType(parts.action) != ObxTypeNull) ObxObjDestroy(parts.action);
      DestroyFileSpec(parts.spec);
    QK_CATCH
    QK_END_TRY
    QKFileSysReleasePathName(QKFileGetFileSys(file), parts.path);
    QKFileSysReleasePathName(QKFileGetFileSys(destFile), parts.destPath);
    QKRaise(pdErrBadAction);
  QK_END_TRY
  QKFileSysReleasePathName(QKFileGetFileSys(file), parts.path);
  QKFileSysReleasePathName(QKFileGetFileSys(destFile), parts.destPath);
  return parts.action;
}

void MakeWithSpec(PDDoc doc, QKAtom subtype, PDFileSpec spec, PDAction* out) {
  *out = NewActionDict(doc, subtype);
  ObxDictPut(*out, kQKAtomF, spec);
}

// The new key is put before the other key is removed, so a failed put leaves the previously stored
// action where it was.
void StoreInDict(ObxObj dict, PDAction action) {
  switch (ObxObjGetType(action)) {
    case ObxTypeNull:
      ObxDictRemove(dict, kQKAtomA);
      ObxDictRemove(dict, kQKAtomDest);
      break;
    case ObxTypeName:
    case ObxTypeArray:
      ObxDictPut(dict, kQKAtomDest, action);
      ObxDictRemove(dict, kQKAtomA);
      break;
    case ObxTypeDict:
      ObxDictPut(dict, kQKAtomA, action);
      ObxDictRemove(dict, kQKAtomDest);
      break;
    default:
      QKRaise(pdErrBadAction);
  }
}

// A destination that holds objects must be the document's own: a value of another document
// cannot be stored in this one.
void CheckDestOf(PDDoc doc, ObxObj dest) {
  int32_t type = ObxObjGetType(dest);
  if (type < ObxTypeString) return;
  if (ObxObjGetDoc(dest) != PDDocGetObxDoc(doc)) QKRaise(pdErrBadAction);
}

}  // namespace

PDAction PDActionNew(PDDoc doc, QKAtom subtype) {
  // Each constructor checks edit permission on the document before it makes anything.
  PDDocCheckPermission(doc, pdPermEdit);
  return NewActionDict(doc, subtype);
}

PDAction PDActionNewFromDest(PDDoc doc, ObxObj dest, PDDoc destDoc) {
  PDDocCheckPermission(doc, pdPermEdit);
  CheckDestOf(doc, dest);
  // A destination in another document becomes a GoToR through that document's file. A destination
  // in this document becomes a GoTo that holds it under D.
  if (doc != destDoc) {
    PDDocCheckValid(destDoc);
    return NewRemoteAction(doc, dest, destDoc);
  }
  PDAction action = NewActionDict(doc, kQKAtomGoTo);
  QK_TRY
    ObxDictPut(action, kQKAtomD, dest);
  QK_CATCH
    ObxObjDestroy(action);
    QK_RERAISE();
  QK_END_TRY
  return action;
}

// MakeWithSpec writes action before it does the put, so the catch can tell whether the dictionary
// exists: still null means NewActionDict itself failed.
PDAction PDActionNewFromFileSpec(PDDoc doc, QKAtom subtype, PDFileSpec fileSpec) {
  PDDocCheckPermission(doc, pdPermEdit);
  ObxObj action = ObxNewNull();
  QK_TRY
    MakeWithSpec(doc, subtype, fileSpec, &action);
  QK_CATCH
    if (ObxObjGetType(action) != ObxTypeNull) ObxObjDestroy(action);
    QKRaise(pdErrBadAction);
  QK_END_TRY
  return action;
}

QKBool PDActionIsValid(ObxObj obj) {
  // An action is either a bare destination or a dictionary with S. The answer is 0 when the check
  // raises.
  return PDAnswerOr<QKBool>(0, [&] {
    return IsBareDest(obj) || (ObxObjGetType(obj) == ObxTypeDict && ObxDictKnown(obj, kQKAtomS));
  });
}

// A dictionary without a name under S gives QKAtomNone. A bare destination reports GoTo, and
// anything else gives QKAtomNone.
QKAtom PDActionGetSubtype(PDAction action) {
  return PDAnswerOrRaise<QKAtom>(pdErrBadAction, [&] {
    if (ObxObjGetType(action) == ObxTypeDict) {
      ObxObj s = ObxDictGet(action, kQKAtomS);
      return ObxObjGetType(s) == ObxTypeName ? ObxNameValue(s) : QKAtomNone;
    }
    return IsBareDest(action) ? static_cast<QKAtom>(kQKAtomGoTo) : QKAtomNone;
  });
}

// For a dictionary action this is D exactly as stored, so it is null when D is absent.
ObxObj PDActionGetDest(PDAction action) {
  return PDAnswerOrRaise<ObxObj>(pdErrBadAction,
                                 [&] { return IsBareDest(action) ? action : ObxDictGet(action, kQKAtomD); });
}

// F is read directly, without validating the action.
PDFileSpec PDActionGetFileSpec(PDAction action) { return ObxDictGet(action, kQKAtomF); }

QKBool PDActionEqual(PDAction a, PDAction b) { return ObxObjEqual(a, b); }

// An invalid object comes out as null instead of raising, unlike PDActionFromObxObj.
ObxObj PDActionGetObxObj(PDAction action) { return PDActionIsValid(action) ? action : ObxNewNull(); }

PDAction PDActionFromObxObj(ObxObj obj) {
  if (!PDActionIsValid(obj)) QKRaise(pdErrBadAction);
  return obj;
}

void PDActionSetInDict(ObxObj dict, PDAction action) {
  // Every error of the store becomes pdErrBadAction, including the unsupported types that reach
  // the default case.
  QK_TRY
    StoreInDict(dict, action);
  QK_CATCH
    QKRaise(pdErrBadAction);
  QK_END_TRY
}

PDAction PDActionGetFromDict(ObxObj dict) {
  return PDAnswerOrRaise<ObxObj>(pdErrBadAction, [&] {
    // Dest wins when both keys are present. The store keeps only one of them.
    return ObxDictKnown(dict, kQKAtomDest) ? ObxDictGet(dict, kQKAtomDest) : ObxDictGet(dict, kQKAtomA);
  });
}
