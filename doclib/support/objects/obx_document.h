#pragma once
// The object-layer document: one portable-document file, or a document made in memory, with
// its cross-reference data, its trailer values and the tables of its objects.

#include "doclib/support/objects/obx_storage.h"
#include "obx_objects.h"

struct ObxPStack;

struct ObxDoc {
  ObxTable indirect;
  ObxTable direct;
  int32_t index;  // slot in the document table; -1 while not registered
  uint32_t version;  // major in the high 16 bits, minor in the low 16
  int16_t dirty;
  int16_t repaired;  // the table was rebuilt; the parser checks every stream's Length
  int16_t needsFullSave;
  int32_t headerOffset;
  int32_t blockBytes;  // 1024 or 4096; a block holds blockBytes / 20 entries
  ObxObj root;
  ObxObj info;
  ObxObj encrypt;
  uint8_t* secondID;
  int32_t secondIDLength;
  uint8_t* firstID;
  int32_t firstIDLength;
  int32_t newestStartXref;  // -1 for a document made in memory
  int32_t sectionCount;
  int32_t lazyBase;  // where the oldest section's lines are read on demand; -1 none
  ObxPStack* parseStack;
  QKStm* source;
  QKFile* tempFile;
  QKStm* tempRead;
  QKStm* tempWrite;
  QKFile* openedFile;
  int32_t contentBytes;
  int32_t tableBytes;
  int32_t pinnedDirect;
  uint32_t lastUse;
  void* clientData;
  uint32_t serial;
  int32_t spillCount;  // spills running: none may be interrupted by another spill or a block write
  int32_t saveCount;   // saves running: a spill would take over the written positions they record
  int32_t purgeLock;   // while set, no purge drops this document's contents
  int32_t purgeRetryAt;  // after a purge that could not bring the document down: when to try again; 0 none
  uint32_t resumeStamps[2][2];  // by table (direct, indirect) and purge mode (without, with spilling)
  // Encryption (support/crypt/object_crypt.h): the Encrypt dictionary's V; the key followed by
  // room for the per-object derivation, and its length (key length + 5, 0 without a key); the
  // same for the key a running save writes with; whether that key differs from the document's.
  int32_t keyVersion;
  uint8_t* keyBlock;
  int32_t keyBlockLength;
  uint8_t* saveKeyBlock;
  int32_t saveKeyBlockLength;
  int16_t keyChanged;
  // Where the scan for objects their entries did not lead to found each label (by number, -1
  // none) and its generation; made on the first such object, for scanCount numbers.
  int32_t* scanPositions;
  uint16_t* scanGenerations;
  int32_t scanCount;
};

// Entries a block of either object table holds.
inline int32_t ObxDocEntriesPerBlock(const ObxDoc* doc) { return doc->blockBytes / 20; }
// The table of indirect or of direct objects.
inline ObxTable& ObxDocTable(ObxDoc* doc, bool indirect) { return indirect ? doc->indirect : doc->direct; }

ObxDoc* ObxDocAlloc(bool smallBlocks);
void ObxDocInit(ObxDoc* doc, bool smallBlocks);
void ObxDocFreeTables(ObxDoc* doc);
void ObxDocDestroy(ObxDoc* doc);
// Reads the file's structure into an initialised document.
void ObxDocParse(ObxDoc* doc, QKStm* source, const char* header, bool repair, int32_t knownXref,
                 int32_t lazyBase, bool keepKey);
// Parses the document's file again after a save adopted it, keeping its source stream, block
// size and Encrypt value.
void ObxDocReparse(ObxDoc* doc, int32_t knownXref, int32_t lazyBase);
void ObxDocGetVersion(ObxDoc* doc, int16_t* outMajor, int16_t* outMinor);
void ObxDocRaiseVersion(ObxDoc* doc, int16_t minor);
void ObxDocSetRoot(ObxDoc* doc, ObxObj root);
void ObxDocSetInfoDict(ObxDoc* doc, ObxObj info);
ObxObj ObxDocGetEncryptDict(ObxDoc* doc);
void ObxDocSetEncryptDict(ObxDoc* doc, ObxObj encrypt);
QKBool ObxDocGetID(ObxDoc* doc, uint8_t** outSecond, uint8_t** outFirst, int32_t* outSecondLength,
                   int32_t* outFirstLength);
void ObxDocSetID(ObxDoc* doc, const uint8_t* second, const uint8_t* first, int32_t secondLength, int32_t firstLength);
QKBool ObxDocIsDirty(ObxDoc* doc);
QKBool ObxDocWasRepaired(ObxDoc* doc);
void ObxDocSetClientData(ObxDoc* doc, void* clientData);
void* ObxDocGetClientData(ObxDoc* doc);
uint32_t ObxDocGetSerial(ObxDoc* doc);
// The document's slot in the document table; -1 while it is not registered.
int32_t ObxDocGetIndex(ObxDoc* doc);
QKStm* ObxDocGetSourceStm(ObxDoc* doc);
void ObxDocSetSourceStm(ObxDoc* doc, QKStm* source);
QKFile* ObxDocGetTempFile(ObxDoc* doc);
ObxDoc* ObxDocNextByUse(uint32_t stamp);
