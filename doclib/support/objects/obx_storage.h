#pragma once
// The tables that hold a document's objects: blocks of fixed-size entries, indirect objects by
// object number and direct composites by slot. Values name entries, never memory.

#include "obx_objects.h"

// Entry flags.
enum : uint8_t {
  kObxEntryTypeKnown = 0x01,
  kObxEntryLoaded = 0x02,
  kObxEntryChangedSinceSpill = 0x04,
  kObxEntryChangedSinceSave = 0x08,
  kObxEntryPinned = 0x10,
  kObxEntryReachable = 0x20,
  kObxEntryChained = 0x40,   // a dropped direct part waiting in its root's chain (position_index.h)
  kObxEntryBuilding = 0x80,  // made by a parse and not yet put into its container: no purge may take it
};

// Entry locations below 0 (bit 31 with other values: a position in the temporary file).
constexpr int32_t kLocFree = -1;
constexpr int32_t kLocUnread = -2;
constexpr int32_t kLocMemory = -3;

constexpr uint16_t kGenLast = 65535;  // an entry of this generation is never reused
constexpr uint32_t kNumberMask = 0x7FFFFF;
constexpr uint32_t kIndirectTableBit = 0x800000;
constexpr uint32_t kIndirectFlag = 0x10;
constexpr uint32_t kTypeUnknown = 15;  // references made for R: the type is learnt from the entry
constexpr uint32_t kTypeMark = 13;     // parser marks; never an object

struct ObxEntry {
  uint8_t type;  // low 4 bits
  uint8_t flags;
  uint16_t generation;
  int32_t location;
  int32_t written;
  uint32_t value;       // an indirect scalar's value; in a free entry the next free number
  void* contents;       // a composite's contents, null when not loaded
  uint32_t container;   // direct table: second word of the composite holding this one, 0 none
  uint32_t nextDropped; // direct table, while chained: the next part of the chain
};

struct ObxBlock {
  uint32_t stamp;
  int32_t spillPos;  // -2 never changed, -1 changed and never written, else its copy in the temporary file
  uint16_t pins;
  uint16_t loadedCount;
  uint16_t headCount;  // roots in this block that head a chain of dropped parts
  bool rebuildable;    // differs from the file's table only by a save's marks and by heads
  bool headsOut;       // the heads went to the temporary file after its copy of the entries
  ObxEntry* entries;   // null while not in memory
  uint32_t* heads;     // by entry, the first dropped part; null when none or out
};

struct ObxTable {
  ObxBlock* blocks;
  int32_t blockCount;
  int32_t count;  // one more than the highest number in use
};

// Contents of composites.
struct ObxStringContents {
  uint16_t length;
  uint8_t bytes[1];
};
struct ObxListContents {  // arrays and dictionaries; dictionaries count values, two per pair
  uint16_t count;
  uint16_t capacity;
  ObxObj items[1];
};
struct ObxStreamContents {
  ObxObj dict;
  ObxObj encodeParms;
  QKStm* source;
  int32_t sourceOffset;
  int16_t needsEncoding;
  int32_t sourceLength;
};

// A value kept in a volatile across an exception frame (a long jump may clobber a register
// copy), read back or replaced.
inline ObxObj ObxKeptValue(const volatile ObxObj& kept) { return ObxObj{kept.a, kept.b}; }
inline void ObxKeepValue(volatile ObxObj& kept, ObxObj value) {
  kept.a = value.a;
  kept.b = value.b;
}

inline size_t ObxStringBytes(int32_t length) { return static_cast<size_t>(length) + 3; }
inline size_t ObxListBytes(int32_t capacity) { return static_cast<size_t>(capacity) * 8 + 4; }
size_t ObxContentsBytes(uint32_t type, const void* contents);

// Returns a file system and a path for a new document's temporary file.
typedef void (*ObxTempPathProc)(QKFileSys** outFileSys, QKPathName* outPath);
// Given a stream's F value, a file system and a path of its data.
typedef void (*ObxExternalPathProc)(ObxObj fileSpec, QKFileSys** outFileSys, QKPathName* outPath);

constexpr int32_t kObxMaxDocs = 256;

struct ObxGlobals {
  ObxDoc* docs[kObxMaxDocs];
  int32_t docCount;
  ObxObj nullObj;
  QKStm* xrefCacheStm;
  int32_t xrefCacheStart;
  int32_t xrefCacheEnd;
  ObxTempPathProc tempPathProc;
  ObxExternalPathProc externalPathProc;
  uint32_t useClock;
  int32_t budget;
  int32_t purgeDepth;
  uint32_t serialCounter;
  uint8_t xrefCache[4096];
};

extern ObxGlobals* gObx;

void ObxStorageInit(ObxTempPathProc tempPathProc, ObxExternalPathProc externalPathProc, int32_t budget);
void ObxStorageTerm(void);
// The temporary-file procedure the library uses when the document layer gives none: the
// default file system's temporary name.
void ObxDefaultTempPath(QKFileSys** outFileSys, QKPathName* outPath);

inline ObxDoc* ObxDocAtIndex(uint32_t index) { return gObx && index < kObxMaxDocs ? gObx->docs[index] : nullptr; }
inline uint32_t ObxObjDocIndex(ObxObj obj) { return obj.b >> 24; }
inline bool ObxObjIsDirectScalar(ObxObj obj) { return !(obj.a & kIndirectFlag) && (obj.a & 15) <= ObxTypeName; }
inline uint16_t ObxObjGeneration(ObxObj obj) { return static_cast<uint16_t>(obj.a >> 16); }
inline ObxObj ObxMakeValue(uint32_t type, bool indirect, uint16_t generation, uint32_t secondWord) {
  return ObxObj{type | (indirect ? kIndirectFlag : 0) | (static_cast<uint32_t>(generation) << 16), secondWord};
}

// The entry of a number, swapped in and stamped. Indirect numbers must lie within the table
// (ObxDocGrowTable first).
ObxEntry* ObxDocEntry(ObxDoc* doc, uint32_t number, bool indirect);
void ObxDocGrowTable(ObxDoc* doc, uint32_t number, bool indirect);
int32_t ObxDocObjectCount(ObxDoc* doc);
// The entry of an indirect object with its cross-reference entry read (free entries too).
ObxEntry* ObxDocReadEntry(ObxDoc* doc, uint32_t number);
ObxEntry* ObxEntryAlloc(ObxDoc* doc, bool indirect, uint32_t* outSecondWord, bool composite);
// The entry of a live indirect or composite value (its cross-reference entry read), or null
// for a direct scalar, a stale value or a free entry.
ObxEntry* ObxObjEntry(ObxObj obj);
// Whether an indirect reference names an object in use, as ObxObjEntry finds it, without reading
// its table block into memory: a writer checks every reference of an object that may name
// thousands.
bool ObxObjNamesObject(ObxObj reference);
// The entry with its contents in memory; raises the expected type's error when it is another.
ObxEntry* ObxObjLoad(ObxObj obj);
void* ObxObjContents(ObxObj obj, uint32_t expectedType, ObxEntry** outEntry);
void ObxEntryPin(ObxEntry* entry, ObxDoc* doc, bool indirect, uint32_t number);
void ObxEntryUnpin(ObxEntry* entry, ObxDoc* doc, bool indirect, uint32_t number);
// Counts contents; when the document holds far more than its budget, purges it back below.
void ObxDocAccount(ObxDoc* doc, int32_t bytes);
// The same check where tables grow with no contents allocated (reading a file's table). The
// caller may hold no entry across it.
void ObxDocCheckBudget(ObxDoc* doc);
void ObxDocDropContents(ObxDoc* doc);
// With onlyFromFile, only what was read from the document's file goes: what was made in memory
// (the trailer's direct values among it) stays.
void ObxDocDropContentsWhere(ObxDoc* doc, bool onlyFromFile);
void ObxDocMarkBlockModified(ObxDoc* doc, uint32_t number);
// Frees a block that holds no pinned or loaded entry: unchanged indirect entries are rebuilt
// from the cross-reference table, others are kept in the temporary file when mayWrite. False
// when it stays.
bool ObxDocSwapOut(ObxDoc* doc, bool indirect, int32_t blockIndex, bool mayWrite);
// Allocates contents counted against the document's memory; raises genErrNoMemory.
void* ObxDocAllocContents(ObxDoc* doc, size_t bytes);
void ObxDocFreeContents(ObxDoc* doc, void* contents, size_t bytes);
// Frees a dropped or destroyed entry's contents and clears loaded.
void ObxEntryDropContents(ObxDoc* doc, ObxEntry* entry, bool indirect, uint32_t number);
// The reference of an indirect object by number, with its entry's generation; null when free.
ObxObj ObxDocGetIndirect(ObxDoc* doc, uint32_t number);
// The error raised when an operation needs the type and finds another.
QKErrorCode ObxTypeError(uint32_t expectedType);
