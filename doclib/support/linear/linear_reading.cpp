/*
 * Reads the linearization dictionary in the first 1024 bytes, checks it against the file, and for
 * a ranged, linearized file keeps a PDLinearData record that answers page questions from the hint
 * tables. Every read-ahead routine gathers byte ranges into r->ranges with add() and hands them to
 * the file with send(), clearing the list first when a new request replaces the old one. The hint
 * tables load lazily through loadHints, and the registered purge proc may free them again whenever
 * busy is 0. PDLinearDataSetDoc must come before any call that loads hints or objects, since those
 * give up while doc is null.
 */
#include "doclib/support/linear/linear_reading.h"

#include <ctype.h>
#include <string.h>

#include "doclib/support/core/fixed.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/io/progressive_file.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "obx_stream_data.h"
#include "qk_atoms.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

namespace {

constexpr int32_t kHeaderBytes = 1024;
constexpr uint32_t kPurgePriority = 145;
// Width of one cross-reference entry line; entry positions are computed as multiples of it.
constexpr int32_t kEntryBytes = 20;

const ObxObj kNull = {0, 0};

// The first-page section's lines and the linearization dictionary, as the first 1024 bytes
// hold them.
struct Header {
  const char* bytes;

  // Where the key, followed by white space, first occurs at or after `from`; -1 when nowhere.
  int32_t find(const char* key, int32_t from) const {
    const size_t n = strlen(key);
    // The bound keeps bytes[i + n] inside the buffer; a match need not start a token, so a
    // one-letter key matches that letter wherever white space follows it.
    for (int32_t i = from; i + int32_t(n) < kHeaderBytes; i++)
      if (memcmp(bytes + i, key, n) == 0 && isspace(static_cast<unsigned char>(bytes[i + n]))) return i;
    return -1;
  }
  // The run of non-white characters after `at` as a decimal integer; false when there is none.
  bool value(int32_t* at, int32_t* out) const {
    int32_t i = *at;
    while (i < kHeaderBytes && isspace(static_cast<unsigned char>(bytes[i]))) i++;
    int32_t end = i;
    while (end < kHeaderBytes && !isspace(static_cast<unsigned char>(bytes[end]))) end++;
    // Runs longer than 15 characters are refused so the copy fits run[16]; for "  1234 " the two
    // spaces are skipped and run is "1234".
    if (end == i || end - i > 15) return false;
    char run[16];
    memcpy(run, bytes + i, size_t(end - i));
    run[end - i] = 0;
    // Only white space ends a run, so the run is whatever lies between blanks. *at moves past it
    // even when the parse fails, and the result is true only when QKParseLong consumed something.
    const char* after = QKParseLong(run, out);
    *at = end;
    return after != run;
  }
  // The value after the key's first occurrence from `from`.
  bool keyValue(const char* key, int32_t from, int32_t* out, int32_t* at = nullptr) const {
    int32_t i = find(key, from);
    if (i < 0) return false;
    i += int32_t(strlen(key));
    if (!value(&i, out)) return false;
    if (at) *at = i;
    return true;
  }
};

// Fills the record from the dictionary; false when the file is not linearized as it must be.
bool parseHeader(const char* bytes, PDLinearData* r) {
  const Header h = {bytes};
  int32_t linearized = 0, length = 0, at = 0;
  int32_t where = h.find("Linearized", 0);
  // The version must parse to exactly 1.
  if (where < 0 || !h.keyValue("Linearized", where, &linearized) || linearized < 1 || linearized >= 2) return false;
  // L must equal the current end of file, so bytes appended after the linearized save make the
  // file count as not linearized.
  if (!h.keyValue("L", where, &length) || length != r->fileLength) return false;
  int32_t hint = h.find("H", 0);
  if (hint < 0) return false;
  at = hint + 1;
  while (at < kHeaderBytes && bytes[at] != '[') at++;
  if (at == kHeaderBytes) return false;
  at++;
  if (!h.value(&at, &r->hintPosition) || !h.value(&at, &r->hintLength) || r->hintPosition <= 0 || r->hintLength <= 0)
    return false;
  r->firstPage = 0;
  // P is optional and defaults to 0, but when present it must parse.
  if (h.find("P", 0) >= 0 && !h.keyValue("P", 0, &r->firstPage)) return false;
  if (!h.keyValue("O", 0, &r->firstPageObject) || r->firstPageObject <= 0) return false;
  if (!h.keyValue("N", 0, &r->pageCount) || r->pageCount <= 0) return false;
  // A dictionary without E raises instead of returning false, so the open reports the obsolete
  // form.
  if (h.find("E", 0) < 0) QKRaise(obxErrOldLinFormat);
  if (!h.keyValue("E", 0, &r->firstPageEnd) || r->firstPageEnd <= 0 || r->firstPageEnd >= r->fileLength) return false;
  if (!h.keyValue("T", 0, &r->mainEntries) || r->mainEntries <= 0 || r->mainEntries >= r->fileLength) return false;
  if (r->firstPage < 0 || r->firstPage >= r->pageCount) return false;
  int32_t xref = h.find("xref", 0), count = 0;
  if (xref < 0) return false;
  at = xref + 4;
  if (!h.value(&at, &r->firstSectionObject) || r->firstSectionObject <= 0 || !h.value(&at, &count)) return false;
  r->firstXref = xref;
  // The base lies one entry width before the end of the section's count, so a request from it
  // starts before the first entry line.
  r->firstEntriesBase = at - kEntryBytes;
  return true;
}

void add(PDLinearData* r, int64_t offset, int64_t length) {
  // Clamps the range to the file: offset -2 with length 22 becomes offset 0 with length 20, and a
  // range wholly outside the file is dropped.
  if (offset < 0) {
    length += offset;
    offset = 0;
  }
  if (offset >= r->fileLength || length <= 0) return;
  if (offset + length > r->fileLength) length = r->fileLength - offset;
  QKRangeListAddUncovered(r->ranges, r->ranges, int32_t(offset), int32_t(length));
}

void send(PDLinearData* r) {
  // Passes every gathered range in one request; the list keeps them until it is cleared.
  QKFileRequestBytes(r->file, reinterpret_cast<const int32_t*>(QKRangeListItems(r->ranges)), QKRangeListCount(r->ranges));
}

// Asks for the whole file, tail first, as for a file that is not linearized.
void requestRest(PDLinearData* r) {
  const int32_t n = r->fileLength;
  // Files up to 0x4FFF bytes get everything after the header in one range. Up to 2,000,000 bytes
  // the last 1 KB, then the last 8 KB (above 10240 bytes), then bytes 1024 through n-1024. Larger
  // files get only their last 2,000,000 bytes, and files of 1024 bytes or less nothing.
  if (n > kHeaderBytes && n <= 0x4FFF) {
    add(r, kHeaderBytes, n - kHeaderBytes);
  } else if (n > kHeaderBytes && n < 2000001) {
    add(r, n - 1024, 1024);
    if (n > 10240) add(r, n - 8192, 8192);
    add(r, kHeaderBytes, n - 2048);
  } else if (n > 2000000) {
    add(r, n - 2000000, 2000000);
  }
  send(r);
}

void freeHints(PDLinearData* r) {
  PDHintTablesFree(&r->hints);
  r->hintsLoaded = false;
}

QKBool purgeHints(int32_t, void* clientData) {
  auto* r = static_cast<PDLinearData*>(clientData);
  // Returns 1 only when it freed tables. An unusable record keeps hintsLoaded true, so it is never
  // purged and loadHints fails at once.
  if (r->busy > 0 || !r->hintsLoaded || r->unusable) return 0;
  freeHints(r);
  return 1;
}

// Reads the hint stream's tables; the record is unusable when they cannot be read. Bytes that
// have not arrived yet only postpone the loading.
bool loadHints(PDLinearData* r) {
  if (r->unusable) return false;
  if (r->hintsLoaded) return true;
  if (r->doc == nullptr) return false;
  // Holding busy above 0 keeps the purge from freeing the tables while they are being read.
  r->busy++;
  QKStm* volatile stm = nullptr;
  QK_TRY
    if (ObxObjGetType(r->hintStream) != ObxTypeStream)
      r->hintStream = ObxDocLoadObjectAt(r->doc, ObxTypeStream, r->hintPosition - r->doc->headerOffset);
    ObxObj dict = ObxStreamDict(r->hintStream);
    auto has = [&](const char* key) { return ObxObjGetType(ObxDictGet(dict, QKAtomFromString(key))) != ObxTypeNull; };
    if (!has("S")) QKRaise(obxSynErrBadLinearized);
    // Which optional tables the stream dictionary names decides which tables PDHintTablesRead
    // expects.
    const PDHintContext context = {has("T"), has("O"), has("A"), has("V"), has("E"), r->pageCount, r->firstPageObject,
                                   r->hintLength, r->fileLength};
    stm = ObxStreamOpenStm(r->hintStream, 2);
    PDHintTablesRead(stm, &context, &r->hints);
  QK_CATCH
    QKErrorCode code = QK_ERROR_CODE;
    if (stm) QKStmClose(stm);
    PDHintTablesFree(&r->hints);
    r->busy--;
    // Missing bytes and a user stop leave hintsLoaded false, so a later call tries again; any
    // other error makes the record unusable for good.
    if (QKErrorSame(code, fileErrBytesNotReady) || QKErrorSame(code, fileErrUserRequestedStop)) QKRaise(code);
    r->unusable = true;
    r->hintsLoaded = true;
    return false;
  QK_END_TRY
  QKStmClose(stm);
  r->busy--;
  r->hintsLoaded = true;
  return true;
}

// Where the cross-reference line of object k lies, to the block.
int64_t entryPosition(const PDLinearData* r, int32_t k) {
  // f is blockBytes rounded down to whole entries, and the result is rounded down to a multiple of
  // f. With 1000-byte blocks, main-section object 120 lies 2400 bytes in, so the result is
  // mainEntries + 2000.
  const int64_t f = r->blockBytes / kEntryBytes * kEntryBytes;
  if (k >= r->firstSectionObject) return r->firstEntriesBase + (int64_t(k - r->firstSectionObject) * kEntryBytes / f) * f;
  return r->mainEntries + (int64_t(k) * kEntryBytes / f) * f;
}

int64_t sharedGroupLength(const PDLinearData* r, int32_t j) {
  const PDHintSharedTable& t = r->hints.shared;
  // The last entry has a stored length, and the last first-page entry runs to E; any other entry
  // ends where the next begins.
  if (j == t.entries - 1) return t.lengths[j];
  if (j == t.firstPageEntries - 1) return r->firstPageEnd - t.positions[j];
  return t.positions[j + 1] - t.positions[j];
}

void requestShared(PDLinearData* r, int32_t identifier) {
  const int32_t object = PDHintSharedObject(&r->hints, r->firstPageObject, identifier);
  add(r, entryPosition(r, object) - 2, r->blockBytes + 22);
  // An identifier outside the table asks only for the entry line.
  if (identifier >= 0 && identifier < r->hints.shared.entries)
    add(r, r->hints.shared.positions[identifier], sharedGroupLength(r, identifier) + r->blockBytes);
}

void requestPage(PDLinearData* r, int32_t i) {
  const PDHintPage& page = r->hints.pages[i];
  const int64_t o = page.offset, d = page.length;
  // The main section's first entries are asked for once per record.
  if (!r->mainEntriesRequested) {
    add(r, r->mainEntries, r->blockBytes + kEntryBytes);
    r->mainEntriesRequested = true;
  }
  add(r, entryPosition(r, page.firstObject) - 2, int64_t(page.objectCount) * kEntryBytes + r->blockBytes * 2 + 2);
  // Pages without shared references, or shorter than 100 bytes, are asked for whole with one extra
  // block.
  if (page.refCount == 0 || d < 100) {
    add(r, o, d + r->blockBytes);
    return;
  }
  // The page's bytes up to each shared resource's first use, then the resource, in the order the
  // content needs them.
  const int64_t limit = int64_t(1) << r->hints.numeratorBits;
  int32_t previous = -1;
  int64_t q = 0;
  int32_t j = 0;
  // refs are taken as sorted by numerator, so the loop stops at the first numerator not below 1 <<
  // numeratorBits, and that reference and those after it get only their shared groups. For d =
  // 1600 and numerators 0, 0, 3 this asks for bytes 0-400, then 400-700, then 700 to the page's
  // end plus a block, each shared group following the stretch where it is first needed.
  for (; j < page.refCount && page.refs[j].numerator < limit; j++) {
    const int32_t numerator = page.refs[j].numerator;
    if (previous < 0) {
      add(r, o, d / 16 * (numerator + 1) + 300);
    } else if (numerator != previous) {
      q = d / 16 * (previous + 1) + 300;
      add(r, o + q, d / 16 * (numerator - previous));
    }
    previous = numerator;
    requestShared(r, page.refs[j].identifier);
  }
  if (previous >= 0) {
    q = d / 16 * (previous + 1) + 300;
    add(r, o + q, d + r->blockBytes - q);
  }
  for (; j < page.refCount; j++) requestShared(r, page.refs[j].identifier);
}

void requestGroup(PDLinearData* r, int32_t first, int32_t count, int32_t position, int32_t length, int32_t base) {
  const int64_t f = r->blockBytes / kEntryBytes * kEntryBytes;
  add(r, position, int64_t(length) + r->blockBytes);
  // The entry window starts two bytes before the aligned entry of `first` and spans two blocks
  // plus 20 bytes per object plus 2.
  add(r, (int64_t(first) * kEntryBytes / f) * f + base - 2, (int64_t(r->blockBytes) + int64_t(count) * 10) * 2 + 2);
}

// The page whose run of offsets (or of object numbers) holds the value; -1 for none.
template <typename Start, typename Size>
int32_t pageHolding(const PDLinearData* r, int64_t value, int32_t from, Start start, Size size) {
  // Binary search; pages must be sorted by start with runs that do not overlap, and `from` lets a
  // caller skip page 0.
  int32_t low = from, high = r->hints.pageCount - 1;
  while (low <= high) {
    int32_t mid = low + (high - low) / 2;
    const PDHintPage& p = r->hints.pages[mid];
    if (value < start(p)) high = mid - 1;
    else if (value >= start(p) + size(p)) low = mid + 1;
    else return mid;
  }
  return -1;
}

ObxObj readObjectAt(PDLinearData* r, uint32_t type, int32_t position) {
  ObxObj result = kNull;
  QK_TRY
    // Assigned last: a raise leaves it as it was.
    result = ObxDocLoadObjectAt(r->doc, type, position);
  QK_CATCH
    if (QKErrorSame(QK_ERROR_CODE, fileErrUserRequestedStop)) QK_RERAISE();
    return kNull;
  QK_END_TRY
  return ObxObjGetType(result) == int32_t(type) ? result : kNull;
}

}  // namespace

int16_t PDLinearDataOpen(PDLinearData** outRecord, QKFile* file, int32_t blockBytes, int32_t* outFirstXref,
                         int32_t* outMainEntries) {
  *outRecord = nullptr;
  *outFirstXref = *outMainEntries = 0;
  volatile bool ranged = false;
  QK_TRY
    ranged = (QKFileGetStatus(file) & 3) != 0;
  QK_CATCH
  QK_END_TRY
  PDLinearData* volatile r = static_cast<PDLinearData*>(QKcalloc(1, sizeof(PDLinearData)));
  if (r == nullptr) QKRaise(genErrNoMemory);
  // busy stays at 1 for the whole open so the purge cannot touch the half-built record.
  r->busy = 1;
  r->file = file;
  r->lastFirst = -1;
  r->blockBytes = blockBytes;
  QKRegisterPurgeProc(purgeHints, r, kPurgePriority);
  // The mode flag is cleared while the header is read and restored on every path below.
  const int16_t oldMode = QKFileSetModeFlag(file, 0);
  char* volatile bytes = static_cast<char*>(QKmalloc(kHeaderBytes));
  volatile int16_t linearized = 0;
  volatile int32_t read = 0;
  volatile QKErrorCode error = 0;
  QK_TRY
    if (bytes == nullptr) QKRaise(genErrNoMemory);
    r->ranges = QKRangeListNew();
    QKFileSetPos(file, 0);
    read = QKFileRead(file, bytes, kHeaderBytes);
    r->fileLength = QKFileGetEOF(file);
    if (read == kHeaderBytes) {
      if (parseHeader(bytes, r)) {
        linearized = 1;
        *outFirstXref = r->firstXref;
        *outMainEntries = r->mainEntries;
        PDLinearDataReadAhead(r, r->firstPage, 1);
      } else {
        // A file that is not linearized gets its whole-file request here, before the record is
        // dropped.
        requestRest(r);
      }
    } else if (read == 0) {
      // A short but non-empty read just means the file is not linearized; only an empty read
      // raises.
      QKRaise(fileErrRead);
    }
  QK_CATCH
    error = QK_ERROR_CODE;
  QK_END_TRY
  QKFileSetModeFlag(file, oldMode);
  QKfree(bytes);
  // A linearized file that is not ranged still returns 1 with its positions, but with no record.
  if (error || read < kHeaderBytes || !ranged || !linearized) {
    PDLinearDataDestroy(r);
    r = nullptr;
  }
  if (error) {
    *outFirstXref = *outMainEntries = 0;
    QKRaise(error);
  }
  if (r) {
    r->busy--;
    *outRecord = r;
  }
  return linearized;
}

void PDLinearDataSetDoc(PDLinearData* record, ObxDoc* doc) {
  if (record) record->doc = doc;
}

bool PDLinearDataIsUsable(PDLinearData* record) { return record != nullptr && !record->unusable; }

int32_t PDLinearDataGetNumPages(PDLinearData* record) {
  return PDLinearDataIsUsable(record) ? record->pageCount : -1;
}

void PDLinearDataDestroy(PDLinearData* record) {
  if (record == nullptr) return;
  // Unregisters the purge first so it cannot run on a freed record.
  QKUnregisterPurgeProc(purgeHints, record);
  PDHintTablesFree(&record->hints);
  QKRangeListFree(record->ranges);
  QKfree(record);
}

int16_t PDLinearDataReadAhead(PDLinearData* r, int32_t first, int32_t count) {
  if (!PDLinearDataIsUsable(r)) return 0;
  // Every page but the first page needs the hint tables.
  if (first != r->firstPage && !loadHints(r)) return 0;
  // A request inside the last one's pages is already under way.
  if (r->lastFirst >= 0 && first >= r->lastFirst && first + count <= r->lastFirst + r->lastCount) return 1;
  r->lastFirst = first;
  r->lastCount = count;
  QKRangeListClear(r->ranges);
  if (r->requestedBefore) {
    // Earlier requests are withdrawn before the new ones are sent.
    QKFileClearRequests(r->file);
    QKFileDropRequests(r->file);
  } else {
    r->requestedBefore = true;
  }
  for (int32_t i = first; i < first + count && i < r->pageCount; i++) {
    if (i == r->firstPage) add(r, kHeaderBytes, int64_t(r->blockBytes) + r->firstPageEnd);
    else if (!r->hintsLoaded) r->lastCount = 1;
    else requestPage(r, i);
  }
  send(r);
  return 1;
}

ObxObj PDLinearDataGetPageObj(PDLinearData* r, ObxObj, int32_t index) {
  if (!PDLinearDataIsUsable(r) || r->doc == nullptr) return kNull;
  int32_t position = 0;
  // The first page's position comes from its cross-reference entry, every other page's from its
  // hint-table offset.
  if (index == r->firstPage) {
    ObxEntry* volatile entry = nullptr;
    QK_TRY
      entry = ObxDocReadEntry(r->doc, uint32_t(r->firstPageObject));
    QK_CATCH
      if (QKErrorSame(QK_ERROR_CODE, fileErrUserRequestedStop)) QK_RERAISE();
    QK_END_TRY
    if (entry == nullptr || entry->location < 0) return kNull;
    position = entry->location;
  } else {
    if (!loadHints(r) || index < 0 || index >= r->hints.pageCount) return kNull;
    position = r->hints.pages[index].offset - r->doc->headerOffset;
  }
  ObxObj page = position > 0 ? readObjectAt(r, ObxTypeDict, position) : kNull;
  // Tables that lie must not hand out another object as the page.
  if (ObxObjGetType(page) != ObxTypeDict) return kNull;
  ObxObj type = ObxDictGet(page, QKAtomFromString("Type"));
  // Only a dictionary whose Type is the name Page is handed out.
  if (ObxObjGetType(type) != ObxTypeName || ObxNameValue(type) != QKAtomFromString("Page")) return kNull;
  return page;
}

int32_t PDLinearDataGetPageNum(PDLinearData* r, ObxObj page) {
  if (!PDLinearDataIsUsable(r) || r->doc == nullptr || !ObxObjIsIndirect(page) || !loadHints(r)) return -1;
  ObxEntry* entry = ObxDocReadEntry(r->doc, ObxObjGetNumber(page));
  if (entry == nullptr || entry->location < 0) return -1;
  const int64_t at = int64_t(entry->location) + r->doc->headerOffset;
  // Finds the page whose byte run holds the object's position, so any object in a page's section
  // maps to that page; the hit is then read ahead.
  int32_t index = pageHolding(
      r, at, 0, [](const PDHintPage& p) { return int64_t(p.offset); }, [](const PDHintPage& p) { return int64_t(p.length); });
  if (index >= 0) PDLinearDataReadAhead(r, index, 1);
  return index;
}

void PDLinearDataObjTouched(PDLinearData* r, ObxObj object) {
  if (!PDLinearDataIsUsable(r) || !ObxObjIsIndirect(object) || !loadHints(r)) return;
  const int64_t number = ObxObjGetNumber(object);
  // Object numbers at or above O belong to the first page's section, so only pages from index 1
  // are searched.
  if (number >= r->firstPageObject) return;  // the first page's section
  int32_t index = pageHolding(
      r, number, 1, [](const PDHintPage& p) { return int64_t(p.firstObject); },
      [](const PDHintPage& p) { return int64_t(p.objectCount); });
  if (index > 0) PDLinearDataReadAhead(r, index, 1);
}

QKErrorCode PDLinearDataReadAheadDoc(PDLinearData* r, uint32_t flags) {
  if (!PDLinearDataIsUsable(r)) return 0;
  volatile QKErrorCode result = 0;
  QK_TRY
    if ((flags & 1) && !r->formReadAheadDone && loadHints(r) && r->hints.hasForms) {
      r->formReadAheadDone = true;
      QKRangeListClear(r->ranges);
      const PDHintGroup& g = r->hints.forms;
      requestGroup(r, g.firstObject, g.count, g.position, g.length, r->mainEntries);
      for (int32_t i = 0; i < r->hints.formListCount; i++) requestShared(r, int32_t(r->hints.formList[i]));
      send(r);
    }
    if (flags & 2) {
      QKRangeListClear(r->ranges);
      const int32_t n = r->fileLength;
      // For any length: the last 1 KB, the last 8 KB above 10240 bytes, then 1024 through n-1024;
      // add() clamps what falls outside a small file.
      add(r, n - 1024, 1024);
      if (n > 10240) add(r, n - 8192, 8192);
      add(r, kHeaderBytes, n - 2048);
      send(r);
    }
  QK_CATCH
    result = QK_ERROR_CODE;
  QK_END_TRY
  return result;
}

void PDLinearDataReadAheadOutlines(PDLinearData* r) {
  if (!PDLinearDataIsUsable(r) || !loadHints(r) || !r->hints.hasOutlines) return;
  const PDHintGroup& g = r->hints.outlines;
  QKRangeListClear(r->ranges);
  // A group before E has its entries in the first page's section, so it is numbered against that
  // section's base.
  if (g.position < r->firstPageEnd)
    requestGroup(r, g.firstObject - r->firstPageObject + 4, g.count, g.position, g.length, r->firstEntriesBase);
  else
    requestGroup(r, g.firstObject, g.count, g.position, g.length, r->mainEntries);
  send(r);
}

void PDLinearDataReadAheadDests(PDLinearData* r) {
  if (!PDLinearDataIsUsable(r) || !loadHints(r) || !r->hints.hasDests) return;
  const PDHintGroup& g = r->hints.dests;
  QKRangeListClear(r->ranges);
  requestGroup(r, g.firstObject, g.count, g.position, g.length, r->mainEntries);
  send(r);
}

ObxObj PDLinearDataGetThumb(PDLinearData* r, int32_t index) {
  if (!PDLinearDataIsUsable(r) || r->doc == nullptr) return kNull;
  const int16_t oldMode = QKFileSetModeFlag(r->file, 0);
  volatile ObxObj result = kNull;
  QK_TRY
    if (!r->hintsLoaded) PDLinearDataReadAhead(r, index, 1);
    int32_t position = 0;
    // lastPage is inclusive; a position of 0 means the page has no thumbnail.
    if (loadHints(r) && r->hints.hasThumbnails && index >= 0 && index <= r->hints.thumbnails.lastPage)
      position = r->hints.thumbnails.pagePositions[index];
    // Assigned last: a raise leaves it as it was.
    if (position > 0) ObxKeepValue(result, readObjectAt(r, ObxTypeStream, position - r->doc->headerOffset));
  QK_CATCH
    QKFileSetModeFlag(r->file, oldMode);
    QK_RERAISE();
  QK_END_TRY
  QKFileSetModeFlag(r->file, oldMode);
  return ObxKeptValue(result);
}
