/*
 * Creates, reads, edits and destroys the values of the object model: scalars carried in the
 * value's own two words or in an indirect entry, and strings, arrays, dictionaries and streams
 * whose contents sit in an entry of a document's table. New objects go through makeObject, which
 * takes an entry and marks it loaded and changed. Edits pin the list, change its contents, link
 * any direct composite to its container, then mark the change up the container chain to the
 * indirect root so that root's block and the document count as changed. Destruction unlinks a
 * composite's values, drops its contents and puts the entry on the table's free list with a new
 * generation, so older values naming it read as null. Any call that can load or purge may leave an
 * entry pointer invalid, so the code finds entries again after such calls.
 */
#include "doclib/support/objects/obx_values.h"

#include <string.h>

#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/objects/position_index.h"
#include "qk_exceptions.h"
#include "qk_memory.h"
#include "obx_purge.h"

namespace {

// A new object counts as changed for both the temporary file and the next save, so neither keeps
// an older copy of it.
constexpr uint8_t kNewFlags = kObxEntryTypeKnown | kObxEntryLoaded | kObxEntryChangedSinceSpill | kObxEntryChangedSinceSave;
// Keeps count and capacity within their uint16_t fields; being even, a dictionary at the limit
// still holds whole pairs.
constexpr int32_t kMaxListValues = 32766;

ObxObj nullObj() { return ObxObj{0, 0}; }

bool isIndirect(ObxObj o) { return (o.a & kIndirectFlag) != 0; }
// The table comes from the second word, not the first word's indirect flag, so a bare container
// word such as ObxEntry::container can be resolved too.
bool inIndirectTable(uint32_t secondWord) { return (secondWord & kIndirectTableBit) != 0; }
bool isDirectComposite(ObxObj o) {
  uint32_t t = o.a & 15;
  return !isIndirect(o) && t >= ObxTypeString && t <= ObxTypeStream;
}

// The top byte of the second word indexes the global document list; out of range or empty gives
// null.
ObxDoc* docOf(ObxObj o) { return ObxDocAtIndex(ObxObjDocIndex(o)); }

// A document with a negative index is refused like a null one.
ObxDoc* docOrRaise(ObxDoc* doc) {
  if (doc == nullptr || doc->index < 0) QKRaise(genErrBadParm);
  return doc;
}

// Owns `contents` from the call on: when the entry allocation raises, the contents are freed here
// before the error goes on.
ObxObj makeObject(ObxDoc* doc, bool indirect, uint32_t type, uint32_t value, void* contents) {
  uint32_t word;
  ObxEntry* e;
  QK_TRY
    e = ObxEntryAlloc(doc, indirect, &word, contents != nullptr);
  QK_CATCH
    if (contents) ObxDocFreeContents(doc, contents, ObxContentsBytes(type, contents));
    QK_RERAISE();
  QK_END_TRY
  e->type = static_cast<uint8_t>((e->type & 0xF0) | type);
  e->flags = kNewFlags;
  e->location = kLocMemory;
  e->value = value;
  e->contents = contents;
  // The value carries the entry's current generation; freeEntry later raises it, which makes this
  // value stale.
  return ObxMakeValue(type, indirect, e->generation, word);
}

ObxObj newScalar(ObxDoc* doc, bool indirect, uint32_t type, uint32_t value) {
  // A direct scalar is just its two words: no entry is made and `doc` is not checked.
  if (!indirect) return ObxObj{type, value};
  return makeObject(docOrRaise(doc), true, type, value, nullptr);
}

ObxListContents* newList(ObxDoc* doc, int32_t capacity) {
  auto* c = static_cast<ObxListContents*>(ObxDocAllocContents(doc, ObxListBytes(capacity)));
  c->capacity = static_cast<uint16_t>(capacity);
  return c;
}

// The value of a scalar of one of the allowed types, loading an indirect one.
uint32_t scalarValue(ObxObj o) {
  if (!isIndirect(o)) return o.b;
  ObxEntry* e = ObxObjLoad(o);
  // A stale or free indirect scalar reads as 0.
  return e ? e->value : 0;
}

// Grows a list's contents to hold `capacity` values; new slots are null.
// The list is pinned meanwhile: a purge may run inside the allocation and its accounting.
ObxListContents* growList(ObxDoc* doc, ObxObj list, ObxEntry* e, int32_t capacity) {
  auto* c = static_cast<ObxListContents*>(e->contents);
  // Growth only: a request at or below the current capacity returns the contents unchanged.
  if (capacity <= c->capacity) return c;
  if (capacity > kMaxListValues) QKRaise(obxErrListOverflow);
  const bool indirect = inIndirectTable(list.b);
  const uint32_t number = list.b & kNumberMask;
  // Unpinned at the end only when it was not pinned on entry, so a caller's pin, such as
  // whilePinned's, outlives the growth.
  const bool wasPinned = (e->flags & kObxEntryPinned) != 0;
  ObxEntryPin(e, doc, indirect, number);
  int32_t old = c->capacity;
  auto* grown = static_cast<ObxListContents*>(QKrealloc(c, ObxListBytes(capacity)));
  if (grown == nullptr) {
    if (!wasPinned) ObxEntryUnpin(e, doc, indirect, number);
    QKRaise(genErrNoMemory);
  }
  // The new slots get the same all-zero words as nullObj.
  memset(grown->items + old, 0, sizeof(ObxObj) * (capacity - old));
  grown->capacity = static_cast<uint16_t>(capacity);
  // The entry takes the new pointer before the accounting, which may purge and look at it.
  e->contents = grown;
  // Only the difference is counted: growing from 4 to 8 values adds ObxListBytes(8) -
  // ObxListBytes(4) = 68 - 36 = 32 bytes.
  ObxDocAccount(doc, static_cast<int32_t>(ObxListBytes(capacity) - ObxListBytes(old)));
  if (!wasPinned) ObxEntryUnpin(e, doc, indirect, number);
  return grown;
}

// A list's document, entry and contents found together; they hold only until the next call that
// can load or purge, which is why callers fetch them again.
struct ListRef {
  ObxDoc* doc;
  ObxEntry* entry;
  ObxListContents* c;
};

ListRef arrayOf(ObxObj array) {
  ObxEntry* e;
  // Raises the array type error when `array` is anything else.
  auto* c = static_cast<ObxListContents*>(ObxObjContents(array, ObxTypeArray, &e));
  return {docOf(array), e, c};
}

// A stream stands for its dictionary.
ObxObj dictObject(ObxObj dict) {
  if (ObxObjGetType(dict) == ObxTypeStream) {
    auto* s = static_cast<ObxStreamContents*>(ObxObjContents(dict, ObxTypeStream, nullptr));
    return s->dict;
  }
  return dict;
}

ListRef dictOf(ObxObj dict) {
  ObxObj d = dictObject(dict);
  ObxEntry* e;
  auto* c = static_cast<ObxListContents*>(ObxObjContents(d, ObxTypeDict, &e));
  return {docOf(d), e, c};
}

QKAtom keyAtom(ObxObj key) {
  // A direct name carries its atom in the second word; any other key goes through ObxNameValue,
  // which loads it and raises when it is not a name.
  if ((key.a & 15) == ObxTypeName && !isIndirect(key)) return static_cast<QKAtom>(key.b);
  return ObxNameValue(key);
}

// Linear scan of the key slots; the first match wins, its value sits at the returned index plus
// one, and a missing key gives -1.
int32_t findKey(const ObxListContents* c, QKAtom key) {
  // The i + 1 < count bound skips a key slot that has no value after it.
  for (int32_t i = 0; i + 1 < c->count; i += 2)
    if (keyAtom(c->items[i]) == key) return i;
  return -1;
}

void markEntryChanged(ObxEntry* e) {
  e->flags |= kObxEntryChangedSinceSpill | kObxEntryChangedSinceSave;
  // The copy at its old location no longer counts.
  e->location = kLocMemory;
}

// Marks the containers of a direct object up to its indirect root.
void markChainChanged(ObxDoc* doc, uint32_t container) {
  // A bound on the walk: direct objects put into each other can form a loop.
  for (int32_t steps = 0; container != 0 && steps <= doc->direct.count; steps++) {
    bool indirect = inIndirectTable(container);
    uint32_t number = container & kNumberMask;
    // Indirect containers are found with their cross-reference entry read; direct ones by slot.
    ObxEntry* e = indirect ? ObxDocReadEntry(doc, number) : ObxDocEntry(doc, number, false);
    // A freed container ends the walk.
    if (e->location == kLocFree) return;
    // A container whose contents are not in memory is read first: once marked, its text in the
    // file no longer counts, so it could never be read again.
    if (!(e->flags & kObxEntryLoaded)) {
      // The type is left unknown so the load takes it from the entry itself.
      e = ObxObjLoad(ObxMakeValue(kTypeUnknown, indirect, e->generation, container));
      if (e == nullptr) return;
    }
    markEntryChanged(e);
    // Reaching the indirect root marks its block and the document and ends the walk; each direct
    // step goes on to its own container.
    if (indirect) {
      ObxDocMarkBlockModified(doc, number);
      doc->dirty = 1;
      return;
    }
    container = e->container;
  }
}

// Entry 0 of each table heads its free list and each free entry's value names the next: freeing 7
// while entry 0 holds 3 turns the chain into 0, 7, 3.
void freeEntry(ObxDoc* doc, ObxEntry* e, bool indirect, uint32_t number) {
  e->type &= 0xF0;
  e->flags = kObxEntryChangedSinceSave;
  e->location = kLocFree;
  // At kGenLast the generation stays; per the header such an entry is never reused.
  if (e->generation != kGenLast) e->generation++;
  e->contents = nullptr;
  e->container = 0;
  ObxEntry* head = indirect ? ObxDocReadEntry(doc, 0) : ObxDocEntry(doc, 0, false);
  e->value = head->value;
  head->value = number;
  // Only indirect-table changes mark blocks and the document.
  if (indirect) {
    ObxDocMarkBlockModified(doc, number);
    ObxDocMarkBlockModified(doc, 0);
    doc->dirty = 1;
  }
}

// Links a new stream's dictionary and gives it a Length when it has none; an indirect one when
// the writer must patch it after the data. Returns the Length it put, null when it put none.
ObxObj linkStreamDict(ObxDoc* doc, ObxObj stream, QKBool sourceNeedsEncoding, int32_t sourceLength) {
  ObxObj dict = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr))->dict;
  // Strict link: a dictionary that already sits in any container raises here.
  ObxLinkValue(stream, dict, true);
  QKAtom lengthKey = kQKAtomLength;
  // A Length already present is kept, and null tells the caller nothing was added.
  if (ObxDictKnown(dict, lengthKey)) return nullObj();
  // Length 100 with no encoding gives a direct 100; length 100 to be encoded with a Filter
  // present, or a negative length, gives an indirect Length for the writer to patch.
  bool patched = sourceLength < 0 || (sourceNeedsEncoding && ObxDictKnown(dict, kQKAtomFilter));
  ObxObj length = ObxNewInteger(doc, patched, sourceLength);
  QK_TRY
    ObxDictPut(dict, lengthKey, length);
  // On a failed put the new Length is destroyed; a direct one has no entry, so that does nothing.
  QK_CATCH
    ObxObjDestroy(length);
    QK_RERAISE();
  QK_END_TRY
  return length;
}

// Links a new stream to its dictionary and writes its data to the temporary file at once,
// encoded: the caller's source is never read again. On a raise the stream is destroyed and the
// caller's dictionary goes back as it came.
void linkAndSpill(ObxDoc* doc, ObxObj stream, QKBool sourceNeedsEncoding, int32_t sourceLength) {
  auto* c = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
  const ObxObj dict = c->dict;
  ObxObj length = nullObj();
  QK_TRY
    length = linkStreamDict(doc, stream, sourceNeedsEncoding, sourceLength);
  QK_CATCH
    // A dictionary refused for sitting elsewhere keeps that link: the destroy must not undo it.
    ObxEntry* d = ObxObjEntry(dict);
    // When the link took, c->dict stays so the destroy unlinks it and the caller gets the
    // dictionary back unlinked.
    if (d == nullptr || d->container != stream.b) c->dict = nullObj();
    ObxObjDestroy(stream);
    QK_RERAISE();
  QK_END_TRY
  QK_TRY
    ObxStreamSpillData(stream);
  QK_CATCH
    ObxObjDestroy(stream);
    // The stream is destroyed first, which unlinks the dictionary, then the Length this call added
    // is taken back out of it.
    if (ObxObjGetType(length) != ObxTypeNull) {
      ObxDictRemove(dict, kQKAtomLength);
      ObxObjDestroy(length);
    }
    QK_RERAISE();
  QK_END_TRY
}

// Empties a composite being destroyed and unlinks it from its container.
void emptyForDestroy(ObxDoc* doc, int32_t type, bool indirect, uint32_t number) {
  ObxEntry* e = ObxDocEntry(doc, number, indirect);
  // A part read on its own may still be chained: it leaves the chain while its container still
  // leads to the root.
  if (!indirect && (e->flags & kObxEntryChained)) {
    // Forgetting may read blocks in, so the entry is found again.
    ObxPosIndexForget(doc, number);
    e = ObxDocEntry(doc, number, false);
  }
  if (type == ObxTypeDict || type == ObxTypeArray) {
    auto* c = static_cast<ObxListContents*>(e->contents);
    // A dictionary's values sit at odd slots; its keys are direct names, which have no link.
    for (int32_t i = type == ObxTypeDict ? 1 : 0; i < c->count; i += type == ObxTypeDict ? 2 : 1) {
      ObxObj old = c->items[i];
      // The slot is cleared before the unlink; unlinking only breaks the container link and does
      // not destroy the value.
      c->items[i] = nullObj();
      ObxUnlinkValue(old);
    }
  } else if (type == ObxTypeStream) {
    auto* c = static_cast<ObxStreamContents*>(e->contents);
    ObxObj old = c->dict;
    c->dict = nullObj();
    ObxUnlinkValue(old);
  }
  // A destroyed direct part is cut from its container, and the chain up to the root is marked
  // changed.
  if (!indirect && e->container) {
    uint32_t container = e->container;
    e->container = 0;
    markChainChanged(doc, container);
  }
}

}  // namespace

int32_t ObxObjGetType(ObxObj o) {
  uint32_t t = o.a & 15;
  // Direct scalars carry their type in the first word and need no entry.
  if (!isIndirect(o) && t <= ObxTypeName) return static_cast<int32_t>(t);
  ObxEntry* e = ObxObjEntry(o);
  // A stale or free value reads as null.
  if (e == nullptr) return ObxTypeNull;
  // A live value's own type nibble, when up to stream, is used as it is.
  if (t <= ObxTypeStream) return static_cast<int32_t>(t);
  // A reference of unknown type, as made for R, takes the entry's type once known, and otherwise
  // loads the object to learn it.
  if ((e->flags & kObxEntryTypeKnown) && (e->type & 15) <= ObxTypeStream) return e->type & 15;
  e = ObxObjLoad(o);
  return e ? e->type & 15 : ObxTypeNull;
}

QKBool ObxObjIsIndirect(ObxObj o) { return isIndirect(o) ? 1 : 0; }

ObxDoc* ObxObjGetDoc(ObxObj o) {
  // Direct scalars belong to no document.
  if (ObxObjIsDirectScalar(o)) QKRaise(obxErrInvalidObj);
  return docOf(o);
}

QKBool ObxObjEqual(ObxObj a, ObxObj b) {
  // Null equals null, and a stale value counts as null.
  if (ObxObjGetType(a) == ObxTypeNull) return ObxObjGetType(b) == ObxTypeNull;
  // Otherwise the words must agree: a direct Integer 1 and a direct Boolean true share the second
  // word 1 but differ by type below.
  if (a.b != b.b || ObxObjGeneration(a) != ObxObjGeneration(b) || isIndirect(a) != isIndirect(b)) return 0;
  return ObxObjGetType(a) == ObxObjGetType(b);
}

ObxObj ObxNewNull(void) { return nullObj(); }
ObxObj ObxNewInteger(ObxDoc* doc, QKBool indirect, int32_t value) {
  return newScalar(doc, indirect, ObxTypeInteger, static_cast<uint32_t>(value));
}
ObxObj ObxNewFixed(ObxDoc* doc, QKBool indirect, Fixed value) {
  return newScalar(doc, indirect, ObxTypeFixed, static_cast<uint32_t>(value));
}
ObxObj ObxNewBoolean(ObxDoc* doc, QKBool indirect, QKBool value) {
  // Booleans are stored as 0 or 1.
  return newScalar(doc, indirect, ObxTypeBoolean, value ? 1 : 0);
}
ObxObj ObxNewName(ObxDoc* doc, QKBool indirect, QKAtom value) { return newScalar(doc, indirect, ObxTypeName, value); }

ObxObj ObxNewString(ObxDoc* doc, QKBool indirect, const void* bytes, int32_t length) {
  docOrRaise(doc);
  // The length must fit the uint16_t length field.
  if (length < 0 || length > 65535) QKRaise(genErrBadParm);
  auto* c = static_cast<ObxStringContents*>(ObxDocAllocContents(doc, ObxStringBytes(length)));
  c->length = static_cast<uint16_t>(length);
  // With null bytes only the length is set.
  if (bytes) memcpy(c->bytes, bytes, length);
  return makeObject(doc, indirect, ObxTypeString, 0, c);
}

ObxObj ObxNewArray(ObxDoc* doc, QKBool indirect, int32_t capacity) {
  docOrRaise(doc);
  // Zero or a negative capacity gives 4 values.
  if (capacity <= 0) capacity = 4;
  if (capacity > kMaxListValues) QKRaise(obxErrListOverflow);
  return makeObject(doc, indirect, ObxTypeArray, 0, newList(doc, capacity));
}

ObxObj ObxNewDict(ObxDoc* doc, QKBool indirect, int32_t pairs) {
  docOrRaise(doc);
  // Zero or negative gives 2 pairs, 4 values.
  if (pairs <= 0) pairs = 2;
  if (pairs * 2 > kMaxListValues) QKRaise(obxErrListOverflow);
  return makeObject(doc, indirect, ObxTypeDict, 0, newList(doc, pairs * 2));
}

ObxObj ObxNewStream(ObxDoc* doc, QKBool indirect, QKStm* source, int32_t sourceOffset, QKBool sourceNeedsEncoding,
                    ObxObj givenDict, ObxObj encodeParms, int32_t sourceLength) {
  docOrRaise(doc);
  // Streams are only indirect.
  if (!indirect) QKRaise(genErrBadParm);
  if (ObxObjGetType(givenDict) != ObxTypeNull && ObxObjGetType(givenDict) != ObxTypeDict) QKRaise(obxErrExpectedDict);
  // The dictionary must be direct: the stream holds it as a contained part.
  if (isIndirect(givenDict)) QKRaise(obxErrExpectedDirect);
  // A null dictionary gets a new direct one sized for one pair.
  const ObxObj dict = ObxObjGetType(givenDict) == ObxTypeNull ? ObxNewDict(doc, 0, 1) : givenDict;
  auto* c = static_cast<ObxStreamContents*>(ObxDocAllocContents(doc, sizeof(ObxStreamContents)));
  c->dict = dict;
  c->encodeParms = encodeParms;
  c->source = source;
  c->sourceOffset = sourceOffset;
  c->needsEncoding = sourceNeedsEncoding ? 1 : 0;
  c->sourceLength = sourceLength;
  // makeObject frees `c` when it raises.
  ObxObj stream = makeObject(doc, true, ObxTypeStream, 0, c);
  linkAndSpill(doc, stream, sourceNeedsEncoding, sourceLength);
  ObxObjPurge(stream);
  return stream;
}

QKBool ObxBooleanValue(ObxObj o) {
  if (ObxObjGetType(o) != ObxTypeBoolean) QKRaise(obxErrExpectedBoolean);
  return static_cast<QKBool>(scalarValue(o) & 0xFFFF);
}

QKAtom ObxNameValue(ObxObj o) {
  if (ObxObjGetType(o) != ObxTypeName) QKRaise(obxErrExpectedName);
  return static_cast<QKAtom>(scalarValue(o));
}

// Fixed values are rounded with halves going up: 1.5 (0x18000) gives 2, and -1.5 gives (-0x18000 +
// 0x8000) >> 16 = -1.
int32_t ObxIntegerValue(ObxObj o) {
  int32_t t = ObxObjGetType(o);
  if (t == ObxTypeInteger) return static_cast<int32_t>(scalarValue(o));
  if (t == ObxTypeFixed) {
    int64_t v = static_cast<int32_t>(scalarValue(o));
    return static_cast<int32_t>((v + 0x8000) >> 16);
  }
  QKRaise(obxErrExpectedNumber);
}

Fixed ObxFixedValue(ObxObj o) {
  int32_t t = ObxObjGetType(o);
  if (t == ObxTypeFixed) return static_cast<Fixed>(scalarValue(o));
  // An integer becomes a fixed value by a 16-bit shift: 3 gives 0x30000.
  if (t == ObxTypeInteger) return static_cast<Fixed>(scalarValue(o) << 16);
  QKRaise(obxErrExpectedNumber);
}

uint8_t* ObxStringValue(ObxObj o, int32_t* outLength) {
  auto* c = static_cast<ObxStringContents*>(ObxObjContents(o, ObxTypeString, nullptr));
  if (outLength) *outLength = c->length;
  return c->bytes;
}

int32_t ObxArrayLength(ObxObj array) { return arrayOf(array).c->count; }

ObxObj ObxArrayGet(ObxObj array, int32_t index) {
  ListRef a = arrayOf(array);
  // An index outside the array reads as null rather than raising.
  if (index < 0 || index >= a.c->count) return nullObj();
  return a.c->items[index];
}

// The list stays pinned while it changes: a purge may run inside any allocation, and would
// otherwise drop it, or its container, between the change and its mark.
template <typename Work>
void whilePinned(ObxObj list, Work work) {
  // A stale list raises before anything is pinned.
  ObxEntry* e = ObxObjLoad(list);
  if (e == nullptr) QKRaise(obxErrInvalidObj);
  // Volatile so the document survives the long jump of a raise.
  ObxDoc* volatile doc = docOf(list);
  const bool indirect = inIndirectTable(list.b);
  const uint32_t number = list.b & kNumberMask;
  const bool wasPinned = (e->flags & kObxEntryPinned) != 0;
  ObxEntryPin(e, doc, indirect, number);
  QK_TRY
    work();
  QK_CATCH
    if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    QK_RERAISE();
  QK_END_TRY
  if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
}

void ObxArrayPut(ObxObj array, int32_t index, ObxObj value) {
  if (index < 0) QKRaise(obxErrArrayBounds);
  whilePinned(array, [&] {
    ListRef a = arrayOf(array);
    // The old value is unlinked first, so putting the same direct value back at its own index
    // passes the strict link.
    if (index < a.c->capacity) ObxUnlinkValue(a.c->items[index]);
    a = arrayOf(array);
    // Grows to exactly index + 1: putting at 6 into a 4-slot array of 2 values gives capacity 7
    // and count 7, slots 2 to 5 null.
    if (index >= a.c->capacity) a.c = growList(a.doc, array, a.entry, index + 1);
    a.c->items[index] = value;
    if (index + 1 > a.c->count) a.c->count = static_cast<uint16_t>(index + 1);
    // Strict: a direct composite that already has a container raises here.
    ObxLinkValue(array, value, true);
    ObxObjMarkChanged(array);
  });
}

void ObxArrayInsert(ObxObj array, int32_t index, ObxObj value) {
  ListRef a = arrayOf(array);
  // An index at or past the end appends at `count`: with 3 values, index 10 puts at 3.
  if (index >= a.c->count) {
    ObxArrayPut(array, a.c->count, value);
    return;
  }
  // A negative index inserts at the front.
  if (index < 0) index = 0;
  whilePinned(array, [&] {
    ListRef b = arrayOf(array);
    // Grows by exactly one value.
    b.c = growList(b.doc, array, b.entry, b.c->count + 1);
    memmove(b.c->items + index + 1, b.c->items + index, sizeof(ObxObj) * (b.c->count - index));
    b.c->items[index] = value;
    b.c->count++;
    ObxLinkValue(array, value, true);
    ObxObjMarkChanged(array);
  });
}

void ObxArrayRemove(ObxObj array, ObxObj value) {
  // Only the first equal value goes.
  int32_t i = ObxArrayFind(array, value);
  if (i < 0) return;
  // Putting null unlinks the old value and marks the array changed before the slots shift down.
  ObxArrayPut(array, i, nullObj());
  ListRef a = arrayOf(array);
  memmove(a.c->items + i, a.c->items + i + 1, sizeof(ObxObj) * (a.c->count - i - 1));
  a.c->items[a.c->count - 1] = nullObj();
  a.c->count--;
}

ObxObj ObxDictGet(ObxObj dict, QKAtom key) {
  ListRef d = dictOf(dict);
  int32_t i = findKey(d.c, key);
  // A missing key reads as null; a stream answers from its dictionary.
  return i < 0 ? nullObj() : d.c->items[i + 1];
}

// A key whose value is null, or stale, counts as unknown.
QKBool ObxDictKnown(ObxObj dict, QKAtom key) { return ObxObjGetType(ObxDictGet(dict, key)) != ObxTypeNull; }

void ObxDictPut(ObxObj dict, QKAtom key, ObxObj value) {
  ObxObj target = dictObject(dict);
  whilePinned(target, [&] {
    ListRef d = dictOf(target);
    int32_t i = findKey(d.c, key);
    if (i >= 0) {
      // Replacing unlinks the old value first, which may read blocks in, so the contents are found
      // again.
      ObxUnlinkValue(d.c->items[i + 1]);
      d = dictOf(target);
      d.c->items[i + 1] = value;
    } else {
      if (d.c->count + 2 > kMaxListValues) QKRaise(obxErrListOverflow);
      // A full dictionary grows by 4 values, two pairs, at a time.
      if (d.c->count + 2 > d.c->capacity) d.c = growList(d.doc, target, d.entry, d.c->capacity + 4);
      // Keys are stored as direct names.
      d.c->items[d.c->count] = ObxObj{ObxTypeName, key};
      d.c->items[d.c->count + 1] = value;
      d.c->count += 2;
    }
    ObxLinkValue(target, value, true);
    ObxObjMarkChanged(target);
  });
}

void ObxDictRemove(ObxObj dict, QKAtom key) {
  ObxObj target = dictObject(dict);
  ListRef d = dictOf(dict);
  int32_t i = findKey(d.c, key);
  if (i < 0) return;
  ObxUnlinkValue(d.c->items[i + 1]);
  int32_t last = d.c->count - 2;
  // The last pair fills the hole, so order is not kept: removing A from A, B, C leaves C, B. When
  // the key is last, it copies onto itself and is then cleared.
  d.c->items[i] = d.c->items[last];
  d.c->items[i + 1] = d.c->items[last + 1];
  d.c->items[last] = d.c->items[last + 1] = nullObj();
  d.c->count = static_cast<uint16_t>(last);
  ObxObjMarkChanged(target);
}

ObxObj ObxStreamDict(ObxObj stream) {
  auto* s = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
  return s->dict;
}

int32_t ObxStreamLength(ObxObj stream) {
  // A stream without a Length raises the number error, as ObxIntegerValue does for null.
  return ObxIntegerValue(ObxDictGet(ObxStreamDict(stream), kQKAtomLength));
}

int32_t ObxStreamPos(ObxObj stream) {
  auto* s = static_cast<ObxStreamContents*>(ObxObjContents(stream, ObxTypeStream, nullptr));
  ObxDoc* doc = docOf(stream);
  // Only a stream whose data is in the document's source stream has a position there.
  if (s->source == nullptr || s->source != doc->source) QKRaise(obxErrInvalidObj);
  return s->sourceOffset;
}

QKBool ObxObjEnum(ObxObj obj, ObxObjEnumProc proc, void* clientData) {
  switch (ObxObjGetType(obj)) {
    case ObxTypeDict:
      for (int32_t i = 0;; i += 2) {
        // Contents are found again each step: the callback may change or purge the list, and a
        // changed count is seen.
        ListRef d = dictOf(obj);
        if (i + 1 >= d.c->count) return 1;
        // A false return from the callback stops the walk and gives 0.
        if (!proc(d.c->items[i], d.c->items[i + 1], clientData)) return 0;
      }
    case ObxTypeArray:
      for (int32_t i = 0;; i++) {
        ListRef a = arrayOf(obj);
        if (i >= a.c->count) return 1;
        if (!proc(a.c->items[i], nullObj(), clientData)) return 0;
      }
    case ObxTypeStream:
      return proc(ObxStreamDict(obj), nullObj(), clientData) ? 1 : 0;
    default:
      // Scalars and strings call nothing and give 1.
      return 1;
  }
}

void ObxObjDestroy(ObxObj obj) {
  ObxEntry* e = ObxObjEntry(obj);
  if (e == nullptr) return;
  const int32_t type = ObxObjGetType(obj);
  // Composites are loaded so emptyForDestroy finds their contents.
  if (type >= ObxTypeString) e = ObxObjLoad(obj);
  ObxDoc* const doc = docOf(obj);
  const bool indirect = inIndirectTable(obj.b);
  const uint32_t number = obj.b & kNumberMask;
  const bool wasPinned = (e->flags & kObxEntryPinned) != 0;
  ObxEntryPin(e, doc, indirect, number);
  QK_TRY
    emptyForDestroy(doc, type, indirect, number);
  QK_CATCH
    if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    QK_RERAISE();
  QK_END_TRY
  e = ObxDocEntry(doc, number, indirect);
  ObxEntryDropContents(doc, e, indirect, number);
  ObxEntryUnpin(e, doc, indirect, number);
  // The entry is freed last, after the pin is gone.
  freeEntry(doc, e, indirect, number);
}

uint32_t ObxObjGetNumber(ObxObj obj) {
  if (ObxObjIsDirectScalar(obj)) QKRaise(obxErrInvalidObj);
  return obj.b & kNumberMask;
}

// The indirect flag, bit 4, moves to bit 24, so a direct and an indirect value with the same
// second word hash apart.
uint32_t ObxObjGetHashKey(ObxObj obj) { return obj.b ^ ((obj.a & kIndirectFlag) << 20); }

void ObxIntegerSetValue(ObxObj obj, int32_t value) {
  if (ObxObjGetType(obj) != ObxTypeInteger) QKRaise(obxErrExpectedNumber);
  // A direct integer is a copy in its own words, so only an indirect one can change in place.
  if (!isIndirect(obj)) QKRaise(obxErrInvalidObj);
  ObxEntry* e = ObxObjLoad(obj);
  e->value = static_cast<uint32_t>(value);
  ObxObjMarkChanged(obj);
}

void ObxObjMarkChanged(ObxObj obj) {
  ObxEntry* e = ObxObjLoad(obj);
  if (e == nullptr) return;
  ObxDoc* doc = docOf(obj);
  markEntryChanged(e);
  if (inIndirectTable(obj.b)) {
    ObxDocMarkBlockModified(doc, obj.b & kNumberMask);
    doc->dirty = 1;
    return;
  }
  // A direct object marks each container up to its indirect root.
  markChainChanged(doc, e->container);
}

int32_t ObxArrayFind(ObxObj array, ObxObj value) {
  ListRef a = arrayOf(array);
  for (int32_t i = 0; i < a.c->count; i++)
    if (ObxObjEqual(a.c->items[i], value)) return i;
  return -1;
}

void ObxArraySetLength(ObxObj array, int32_t length) {
  ListRef a = arrayOf(array);
  // Growing puts null at the new last index, which extends the array; a negative length is
  // ignored.
  if (length > a.c->count) ObxArrayPut(array, length - 1, nullObj());
  else if (length >= 0) a.c->count = static_cast<uint16_t>(length);
}

void ObxArrayGetFixeds(ObxObj array, Fixed* outValues, int32_t n) {
  int32_t count = ObxArrayLength(array);
  // Fills at most n values and at most the array's length; a non-number raises.
  for (int32_t i = 0; i < n && i < count; i++) outValues[i] = ObxFixedValue(ObxArrayGet(array, i));
}

void ObxDictDetach(ObxObj dict, QKAtom key) {
  ObxObj target = dictObject(dict);
  ListRef d = dictOf(dict);
  int32_t i = findKey(d.c, key);
  if (i < 0) return;
  ObxUnlinkValue(d.c->items[i + 1]);
  // Unlike ObxDictRemove the key stays, with a null value that ObxDictKnown reads as unknown.
  d.c->items[i + 1] = nullObj();
  ObxObjMarkChanged(target);
}

void ObxObjDestroyDeep(ObxObj obj) { ObxObjDestroyTree(obj, 0); }

namespace {

// Below this depth a deep destruction follows every value; at it, only the object itself goes.
constexpr int32_t kDeepDestroyLevels = 10;
// A depth marking values destroyed without listing theirs.
constexpr int32_t kShallow = kDeepDestroyLevels + 1;

// Work of a tree destruction waiting on the parse stack: the value, then its depth.
void pushWork(ObxPStack* stack, ObxObj value, int32_t depth) {
  ObxPStackPush(stack, value);
  // The depth rides as a direct integer above its value, so it comes off the stack first.
  ObxPStackPush(stack, ObxObj{ObxTypeInteger, static_cast<uint32_t>(depth)});
}

// Lists the values that a destruction at `depth` goes on to: with depth -1 the direct
// composites, else every value that has an entry.
void listValues(ObxPStack* stack, ObxObj obj, int32_t depth) {
  const int32_t type = ObxObjGetType(obj);
  if (type != ObxTypeDict && type != ObxTypeArray && type != ObxTypeStream) return;
  ObxEntry* e = ObxObjLoad(obj);
  ObxDoc* const doc = docOf(obj);
  const bool indirect = inIndirectTable(obj.b);
  const uint32_t number = obj.b & kNumberMask;
  const bool wasPinned = (e->flags & kObxEntryPinned) != 0;
  // Depth -1 stays -1; 0 to 9 go one deeper, and 10 gives kShallow: values listed at depth 10 are
  // destroyed without listing their own.
  const int32_t next = depth < 0 ? -1 : depth < kDeepDestroyLevels ? depth + 1 : kShallow;
  // Pinned while the list grows: a purge inside the growth would drop the contents.
  ObxEntryPin(e, doc, indirect, number);
  QK_TRY
    for (int32_t i = 0;; i++) {
      // The contents are found again each step: pushing may grow the stack and purge.
      const void* contents = ObxDocEntry(doc, number, indirect)->contents;
      ObxObj v;
      if (type == ObxTypeStream) {
        if (i > 0) break;
        v = static_cast<const ObxStreamContents*>(contents)->dict;
      } else {
        auto* c = static_cast<const ObxListContents*>(contents);
        int32_t at = type == ObxTypeDict ? 2 * i + 1 : i;
        if (at >= c->count) break;
        v = c->items[at];
      }
      // At depth -1 only direct composites follow, so indirect objects named inside survive;
      // otherwise every value with an entry does.
      if (depth < 0 ? isDirectComposite(v) : !ObxObjIsDirectScalar(v)) pushWork(stack, v, next);
    }
  QK_CATCH
    if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
    QK_RERAISE();
  QK_END_TRY
  if (!wasPinned) ObxEntryUnpin(ObxDocEntry(doc, number, indirect), doc, indirect, number);
}

}  // namespace

// Each object is destroyed after its values are listed and before they are destroyed in turn, so
// a tree of any depth takes no frame per level; values already destroyed read as null, so cycles
// end. The list lives on the document's parse stack above what it held before.
void ObxObjDestroyTree(ObxObj obj, int32_t depth) {
  if (ObxObjEntry(obj) == nullptr) return;
  ObxPStack* const stack = docOf(obj)->parseStack;
  const int32_t base = ObxPStackDepth(stack);
  QK_TRY
    pushWork(stack, obj, depth);
    while (ObxPStackDepth(stack) > base) {
      const int32_t d = static_cast<int32_t>(ObxPStackPop(stack).b);
      const ObxObj v = ObxPStackPop(stack);
      // A kShallow value is destroyed without its values being listed.
      if (d != kShallow) listValues(stack, v, d);
      ObxObjDestroy(v);
    }
  QK_CATCH
    ObxPStackDrop(stack, ObxPStackDepth(stack) - base);
    QK_RERAISE();
  QK_END_TRY
}

ObxObj ObxNewDirectFromContents(ObxDoc* doc, const ObxParseRoot* root, uint32_t type, void* contents, int32_t location) {
  // A composite dropped with its container takes its old slot again.
  uint32_t word = root ? ObxPosIndexTake(doc, root->indirect, root->number, location, type) : 0;
  ObxEntry* e;
  if (word != 0) {
    uint32_t number = word & kNumberMask;
    e = ObxDocEntry(doc, number, false);
    // The taken slot's block counts one more loaded entry.
    doc->direct.blocks[number / (doc->blockBytes / 20)].loadedCount++;
  } else {
    e = ObxEntryAlloc(doc, false, &word, true);
  }
  e->container = 0;
  e->type = static_cast<uint8_t>((e->type & 0xF0) | type);
  // Under a root the entry is marked building so no purge takes it before it is linked; it carries
  // no changed marks.
  e->flags = kObxEntryTypeKnown | kObxEntryLoaded | (root ? kObxEntryBuilding : 0);
  e->location = location;
  e->contents = contents;
  return ObxMakeValue(type, false, e->generation, word);
}

namespace {

// Whether the direct object of second word `inner` lies on the container chain that starts at
// `container`: storing it there would make direct objects hold each other, and every walk
// down the tree would never end.
bool onContainerChain(ObxDoc* doc, uint32_t inner, uint32_t container) {
  // The walk stops at an indirect container, the root, or after as many steps as the direct table
  // has entries.
  for (int32_t steps = 0; container != 0 && !inIndirectTable(container) && steps <= doc->direct.count; steps++) {
    if (container == inner) return true;
    ObxEntry* e = ObxDocEntry(doc, container & kNumberMask, false);
    if (e->location == kLocFree) return false;
    container = e->container;
  }
  return false;
}

}  // namespace

void ObxLinkValue(ObxObj container, ObxObj value, bool strict) {
  // Scalars in the value's own words need no link and may cross documents.
  if (ObxObjIsDirectScalar(value)) return;
  // Any other value must belong to the container's document.
  if (ObxObjDocIndex(value) != ObxObjDocIndex(container)) QKRaise(obxErrInvalidAssignment);
  // Indirect values are named, not contained, so they take no link.
  if (!isDirectComposite(value)) return;
  if (ObxObjEntry(value) == nullptr) return;
  // Only a direct container can lie on a chain of direct parts.
  if (!isIndirect(container) && onContainerChain(docOf(value), value.b, container.b))
    QKRaise(obxErrInvalidAssignment);
  // The climb may have read other blocks in: the entry is found again.
  ObxEntry* e = ObxObjEntry(value);
  // Strict refuses any existing link; otherwise relinking to the same container passes and any
  // other raises.
  if ((e->container != 0 && strict) || (e->container != 0 && e->container != container.b))
    QKRaise(obxErrInvalidAssignment);
  e->container = container.b;
  // Once linked, a value made by a parse may be purged.
  e->flags &= ~kObxEntryBuilding;
}

void ObxUnlinkValue(ObxObj value) {
  if (!isDirectComposite(value)) return;
  ObxEntry* e = ObxObjEntry(value);
  // Only the link goes; the entry and its contents stay.
  if (e) e->container = 0;
}
