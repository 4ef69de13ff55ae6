#pragma once
/* File specs: how a document names another file, as a string holding the
   device-independent path or as a dictionary with F (the path), FS (the file system's name) and
   paths of single platforms under their file systems' names. Clients may take over the making
   of file references and of paths for a file system by registering a handler. */

#include "pd_doc.h"

typedef ObxObj PDFileSpec;

/* A procedure counts only when `size` reaches past its field. */
typedef struct PDFileSpecHandler {
  uint32_t size; /* 4 to 65535 */
  /* A new file reference of the path; the null object to refuse. */
  PDFileSpec (*newFromPath)(void* clientData, PDDoc doc, QKPathName path, QKPathName relativeTo);
  /* A new path name for the file reference; null to leave it to the built-in conversion. */
  QKPathName (*acquirePath)(void* clientData, PDFileSpec fileSpec, QKPathName relativeTo);
} PDFileSpecHandler;

/* The handler record is kept by reference until the library stops. A second registration of a
   file system and name replaces the first. A null file system is the built-in one. Raises
   genErrBadParm for a record size outside 4 to 65535. */
DORRICK_API void PDRegisterFileSpecHandlerByName(QKAtom name, QKFileSys* fileSys, PDFileSpecHandler* handler,
                                                 void* clientData);
/* Under the file system's own name. */
DORRICK_API void PDRegisterFileSpecHandler(QKFileSys* fileSys, PDFileSpecHandler* handler, void* clientData);

/* A string or a dictionary; never raises. */
DORRICK_API QKBool PDFileSpecIsValid(ObxObj obj);
/* Raises pdErrBadFileSpec for anything else. */
DORRICK_API PDFileSpec PDFileSpecFromObxObj(ObxObj obj);
DORRICK_API ObxObj PDFileSpecGetObxObj(PDFileSpec fileSpec);
DORRICK_API PDDoc PDFileSpecGetDoc(PDFileSpec fileSpec);
/* FS when it is a name, else the name of the file system of the document's file. */
DORRICK_API QKAtom PDFileSpecGetFileSysName(PDFileSpec fileSpec);
/* Null for a dictionary naming a file system nobody registered. */
DORRICK_API QKFileSys* PDFileSpecGetFileSys(PDFileSpec fileSpec);
/* Copies at most bufferSize - 1 bytes of the path and a zero byte (none without a buffer or
   for a size of 0); answers the path's full length, 0 when there is none. */
DORRICK_API int32_t PDFileSpecGetDIPath(PDFileSpec fileSpec, char* buffer, int32_t bufferSize);
/* A new file reference of a path of the file system (null: the built-in one), relative to
   relativeTo when that is given; the null object when the file system cannot write the path
   device-independently. A string on the document's own file system, else a dictionary. */
DORRICK_API PDFileSpec PDFileSpecNewFromQKPath(PDDoc doc, QKFileSys* fileSys, QKPathName path,
                                               QKPathName relativeTo);
/* A new path name of the file the file reference names (of PDFileSpecGetFileSys, or of the
   document's file system when that is null), which the caller releases through that file
   system; null when none can be made. Names only: no file is opened or read. */
DORRICK_API QKPathName PDFileSpecAcquireQKPath(PDFileSpec fileSpec, QKPathName relativeTo);
