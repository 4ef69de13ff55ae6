/*
 * Implements cipher algorithm and key objects, with RC4 as the one cipher, reached through a table
 * of method entries. A caller creates an algorithm and sets its algorithm info, which records an
 * info pair and builds a handler. A key gets its bytes through key info, which copies them into a
 * block the key owns. An init call walks a null-terminated chooser for an entry that matches the
 * direction and the handler's info type, then allocates and initialises a context sized by that
 * entry. Update and final go through the handler's operation table, and methodStatus translates
 * each method's return codes.
 */
#include "doclib/support/crypt/cipher.h"

#include <string.h>

#include "doclib/support/core/memory.h"

namespace {

constexpr uint32_t kAlgorithmTag = 0x414C474F;  // "ALGO"
constexpr uint32_t kKeyTag = 0x4B455920;        // "KEY "
// Set by rc4MakeHandler and checked before any handler operation is called.
constexpr uint32_t kRC4HandlerKind = 0x52433420;
// Owned-block lists grow by this many entries at a time.
constexpr int32_t kBlockListStep = 10;
// Three 4-byte counters plus a 256-byte state: 12 + 256 = 268.
constexpr size_t kRC4ContextSize = 268;

// findInfo compares type by address alone, so each info type is identified by its static table.
struct InfoPair {
  const void* type;
  void* value;
};

// A null freeProc means the block is wiped over size bytes and then freed; ownBlock always leaves
// it null.
struct OwnedBlock {
  void* address;
  size_t size;
  void (*freeProc)(void* block);
};

// What algorithm and key objects share: the validity scheme, the info list, the owned blocks.
struct ObjectCore {
  uint32_t tag;
  // Points at this core itself; valid() requires this, so a core found at any other address fails.
  const void* self;
  InfoPair* infos;
  // The list is resized to exactly infoCount entries on every add.
  int32_t infoCount;
  OwnedBlock* blocks;
  int32_t blockCount;
  // Capacity of blocks; ownBlock grows it before blockCount could pass it.
  int32_t blockRoom;
};

}  // namespace

struct QKCipherHandler;

struct HandlerOps {
  void (*destroy)(QKCipherHandler* handler);
  size_t (*blockSize)(QKCipherHandler* handler);
  // Index 0 is decipher and 1 is encipher, matching the order in kHandlerOps and the direction
  // values passed in.
  int32_t (*init[2])(QKCipherHandler* handler, QKCipherKey* key, const QKCipherChooserEntry* const* chooser);  // by direction
  int32_t (*update[2])(QKCipherHandler* handler, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in,
                       size_t inLength);
  void (*finish[2])(QKCipherHandler* handler, size_t* outLength);
};

struct QKCipherHandler {
  uint32_t kind;
  const HandlerOps* ops;
  // handlerInit skips chooser entries whose algorithm reports any type other than this one.
  const QKAlgorithmInfoType* infoType;
  void* infoValue;
  // Null until an init succeeds; handlerUpdate and handlerBlockSize test for that.
  const QKCipherMethods* methods;
  void* context;
  // Kept so the context can be wiped over its full length when it is replaced or destroyed.
  size_t contextSize;
};

struct QKCipherAlgorithm {
  // core must stay the first member, because validAlgorithm reads the object through an ObjectCore
  // pointer.
  ObjectCore core;
  QKCipherHandler* handler;
  // Set once an init succeeds; checkRunning refuses update and final until then.
  int16_t initialised;
};

struct QKCipherKey {
  // As for algorithms, validKey relies on core being first.
  ObjectCore core;
};

namespace {

// Translates a method's own return code into a public status; for example, rc4Update's 10 for a
// short output buffer becomes kCipherOutputTooSmall. Codes not listed become kCipherMethodOther.
int32_t methodStatus(int32_t error) {
  switch (error) {
    case 0: return kCipherOK;
    case 1: return kCipherMethod1;
    case 3: return kCipherMethod3;
    case 4: return kCipherMethod4;
    case 5: return kCipherMethod5;
    case 6: return kCipherMethod6;
    case 7: return kCipherMethod7;
    case 9: return kCipherNotFound;
    case 10: return kCipherOutputTooSmall;
    case 11: return kCipherContextNotInitialised;
    case 12: return kCipherBadKeyLength;
    case 13: return kCipherMethod13;
    case 15: return kCipherMethod15;
    case 128: return kCipherNoMemory;
    default: return kCipherMethodOther;
  }
}

// Failures that end a walk of the chooser at once.
bool stopsWalk(int32_t status) { return status == 518 || status == 519 || status == 523; }

// A null pointer, a wrong tag, or a self pointer that is not the core's own address each fail.
bool valid(const ObjectCore* core, uint32_t tag) { return core != nullptr && core->tag == tag && core->self == core; }
bool validAlgorithm(const QKCipherAlgorithm* a) { return valid(reinterpret_cast<const ObjectCore*>(a), kAlgorithmTag); }
bool validKey(const QKCipherKey* k) { return valid(reinterpret_cast<const ObjectCore*>(k), kKeyTag); }

int32_t addInfo(ObjectCore* core, const void* type, void* value) {
  // On failure the old list and count are kept.
  auto* grown = static_cast<InfoPair*>(QKrealloc(core->infos, sizeof(InfoPair) * (core->infoCount + 1)));
  if (grown == nullptr) return kCipherNoMemory;
  core->infos = grown;
  core->infos[core->infoCount++] = {type, value};
  return kCipherOK;
}

// A linear search that returns the first pair added for the type.
const InfoPair* findInfo(const ObjectCore* core, const void* type) {
  for (int32_t i = 0; i < core->infoCount; i++)
    if (core->infos[i].type == type) return &core->infos[i];
  return nullptr;
}

// A block the object owns from now on; freed with the object (wiped first unless it has a free
// procedure of its own).
int32_t ownBlock(ObjectCore* core, void* address, size_t size) {
  // On failure the caller still owns the block and must free it.
  if (core->blockCount == core->blockRoom) {
    auto* grown = static_cast<OwnedBlock*>(QKrealloc(core->blocks, sizeof(OwnedBlock) * (core->blockRoom + kBlockListStep)));
    if (grown == nullptr) return kCipherNoMemory;
    core->blocks = grown;
    core->blockRoom += kBlockListStep;
  }
  core->blocks[core->blockCount++] = {address, size, nullptr};
  return kCipherOK;
}

void freeCore(ObjectCore* core) {
  for (int32_t i = 0; i < core->blockCount; i++) {
    OwnedBlock& b = core->blocks[i];
    if (b.freeProc) b.freeProc(b.address);
    else QKWipeAndFree(b.address, b.size);
  }
  QKfree(core->blocks);
  QKfree(core->infos);
  QKWipe(core, sizeof *core);
}

template <typename Object>
int32_t createObject(Object** out, uint32_t tag) {
  // Zeroed memory leaves the counts, lists, handler and initialised flag empty.
  auto* object = static_cast<Object*>(QKcalloc(1, sizeof(Object)));
  if (object == nullptr) return kCipherNoMemory;
  object->core.tag = tag;
  object->core.self = &object->core;
  *out = object;
  return kCipherOK;
}

// RC4.

struct RC4Context {
  // Cleared by rc4Finish, so an update after finish returns 11 until the next init.
  uint32_t initialised;
  // i and j persist between updates, so consecutive calls continue one keystream.
  uint32_t i;
  uint32_t j;
  uint8_t state[256];
};
static_assert(sizeof(RC4Context) == kRC4ContextSize);

int32_t rc4ContextSize(const void* keyInfo, size_t* outSize) {
  const auto* item = static_cast<const QKCipherItem*>(keyInfo);
  // Key lengths outside 1 to 256 report 12, which methodStatus turns into kCipherBadKeyLength.
  if (item == nullptr || item->length < 1 || item->length > 256) return 12;
  *outSize = kRC4ContextSize;
  return 0;
}

int32_t rc4Init(void* context, const void* keyInfo) {
  auto* c = static_cast<RC4Context*>(context);
  const auto* item = static_cast<const QKCipherItem*>(keyInfo);
  // The key schedule starts from the identity permutation, then swaps each entry with one chosen
  // by the running sum j, which wraps modulo 256 through the uint8_t cast.
  for (int k = 0; k < 256; k++) c->state[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; k++) {
    // k % length repeats a short key across all 256 steps: a 5-byte key uses bytes 0 to 4, then
    // byte 0 again at k = 5.
    j = static_cast<uint8_t>(j + c->state[k] + item->bytes[k % item->length]);
    uint8_t t = c->state[k];
    c->state[k] = c->state[j];
    c->state[j] = t;
  }
  c->i = c->j = 0;
  c->initialised = 1;
  return 0;
}

int32_t rc4Update(void* context, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in, size_t inLength) {
  auto* c = static_cast<RC4Context*>(context);
  // This is checked before the state is touched, so a short buffer leaves the keystream position
  // unchanged.
  if (room < inLength) return 10;
  if (!c->initialised) return 11;
  uint8_t i = static_cast<uint8_t>(c->i), j = static_cast<uint8_t>(c->j);
  for (size_t n = 0; n < inLength; n++) {
    i++;
    j = static_cast<uint8_t>(j + c->state[i]);
    uint8_t t = c->state[i];
    c->state[i] = c->state[j];
    c->state[j] = t;
    // XOR with the keystream makes one routine both encipher and decipher, which is why both
    // directions in kHandlerOps use handlerUpdate.
    out[n] = in[n] ^ c->state[static_cast<uint8_t>(c->state[i] + c->state[j])];
  }
  c->i = i;
  c->j = j;
  *outLength = inLength;
  return 0;
}

int32_t rc4Finish(void* context) {
  auto* c = static_cast<RC4Context*>(context);
  if (!c->initialised) return 11;
  c->initialised = 0;
  return 0;
}

// Output length equals input length, and the block size is one byte.
size_t sameSize(size_t inputSize) { return inputSize; }
size_t oneByte() { return 1; }

const QKCipherMethods kRC4Methods = {rc4ContextSize, rc4Init, rc4Update, rc4Finish, sameSize, oneByte};
// A 1 in the second field marks the encipher entry and a 0 the decipher one; handlerInit compares
// this with the direction.
const QKCipherChooserEntry kRC4Encipher = {QKAlgorithmInfoRC4, 1, QKKeyInfoItem, &kRC4Methods};
const QKCipherChooserEntry kRC4Decipher = {QKAlgorithmInfoRC4, 0, QKKeyInfoItem, &kRC4Methods};

// The handler of a method table.

void handlerDestroy(QKCipherHandler* h) {
  // Wipes the context over its recorded size before freeing the handler.
  QKWipeAndFree(h->context, h->contextSize);
  QKfree(h);
}

// Before init there are no methods, so the block size reads as 1.
size_t handlerBlockSize(QKCipherHandler* h) { return h->methods ? h->methods->blockSize() : 1; }

// Info stored on the key takes precedence; otherwise the type's readBack is asked, which for byte
// items reports kCipherKeyInfoUnreadable.
int32_t fetchKeyInfo(QKCipherKey* key, QKKeyInfoProc proc, void** outValue) {
  const QKKeyInfoType* type = nullptr;
  if (proc(&type) != 0 || type == nullptr) return kCipherInfoTypeFailed;
  if (const InfoPair* pair = findInfo(&key->core, type)) {
    *outValue = pair->value;
    return kCipherOK;
  }
  return type->readBack(key, outValue);
}

// Entries for the other direction or another info type are skipped. fitted records that at least
// one entry matched, so a walk with no match returns kCipherNoMethodFits, and otherwise the last
// failure. Statuses that stopsWalk accepts end the walk at once. For an encipher init with
// kQKCipherChooser and a 5-byte key, kRC4Encipher matches, the key's item is fetched, the context
// size comes back as 268 and rc4Init runs.
int32_t handlerInit(QKCipherHandler* h, QKCipherKey* key, const QKCipherChooserEntry* const* chooser, int16_t direction) {
  bool fitted = false;
  int32_t last = kCipherNoMethodFits;
  for (int32_t n = 0; chooser[n] != nullptr; n++) {
    const QKCipherChooserEntry* entry = chooser[n];
    const QKAlgorithmInfoType* type = nullptr;
    if (entry->encipher != direction || entry->algorithm(&type) != 0 || type != h->infoType) continue;
    fitted = true;
    void* keyInfo = nullptr;
    if (entry->key) {
      int32_t status = fetchKeyInfo(key, entry->key, &keyInfo);
      if (status != kCipherOK) {
        if (stopsWalk(status)) return status;
        last = status;
        continue;
      }
    }
    size_t size = 0;
    int32_t status = methodStatus(entry->methods->contextSize(keyInfo, &size));
    if (status == kCipherOK) {
      // A context from an earlier attempt or init is wiped and replaced. contextSize is zeroed
      // first, so a failed allocation leaves no stale size.
      QKWipeAndFree(h->context, h->contextSize);
      h->contextSize = 0;
      h->context = QKcalloc(1, size);
      if (h->context == nullptr) return kCipherNoMemory;
      h->contextSize = size;
      status = methodStatus(entry->methods->init(h->context, keyInfo));
    }
    if (status == kCipherOK) {
      // methods is set only when both the size and the init succeed.
      h->methods = entry->methods;
      return kCipherOK;
    }
    if (stopsWalk(status)) return status;
    last = status;
  }
  return fitted ? last : kCipherNoMethodFits;
}

int32_t handlerEncInit(QKCipherHandler* h, QKCipherKey* k, const QKCipherChooserEntry* const* c) { return handlerInit(h, k, c, 1); }
int32_t handlerDecInit(QKCipherHandler* h, QKCipherKey* k, const QKCipherChooserEntry* const* c) { return handlerInit(h, k, c, 0); }

int32_t handlerUpdate(QKCipherHandler* h, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in, size_t inLength) {
  if (h->methods == nullptr) return kCipherNotInitialised;
  return methodStatus(h->methods->update(h->context, out, outLength, room, in, inLength));
}

void handlerFinish(QKCipherHandler* h, size_t* outLength) {
  if (h->methods) h->methods->finish(h->context);
  // The stream cipher holds back no bytes, so final reports zero output.
  if (outLength) *outLength = 0;
}

// The slot order follows HandlerOps: decipher first, then encipher.
const HandlerOps kHandlerOps = {handlerDestroy, handlerBlockSize, {handlerDecInit, handlerEncInit},
                                {handlerUpdate, handlerUpdate}, {handlerFinish, handlerFinish}};

// The RC4 algorithm info type.

int32_t rc4Add(QKCipherAlgorithm* a, void*) {
  const QKAlgorithmInfoType* type = nullptr;
  QKAlgorithmInfoRC4(&type);
  // The RC4 info pair carries no value; the caller's value is kept on the handler instead.
  return addInfo(&a->core, type, nullptr);
}

int32_t rc4MakeHandler(QKCipherAlgorithm* a, void* value);

// RC4 info cannot be read back when no handler of its type holds it.
int32_t rc4ReadBack(QKCipherAlgorithm*, void**) { return kCipherAlgorithmInfoUnreadable; }

const QKAlgorithmInfoType kRC4Info = {rc4Add, rc4MakeHandler, rc4ReadBack};

int32_t rc4MakeHandler(QKCipherAlgorithm* a, void* value) {
  // The handler has no context until an init sizes and allocates one.
  auto* h = static_cast<QKCipherHandler*>(QKcalloc(1, sizeof(QKCipherHandler)));
  if (h == nullptr) return kCipherNoMemory;
  h->kind = kRC4HandlerKind;
  h->ops = &kHandlerOps;
  h->infoType = &kRC4Info;
  h->infoValue = value;
  a->handler = h;
  return kCipherOK;
}

// The byte item key info type.

int32_t itemSet(QKCipherKey* key, void* value) {
  const auto* given = static_cast<const QKCipherItem*>(value);
  if (given == nullptr) return kCipherMethodOther;
  // One block holds the item record and its copy of the bytes.
  size_t size = sizeof(QKCipherItem) + given->length;
  auto* block = static_cast<uint8_t*>(QKmalloc(size > 0 ? size : 1));
  if (block == nullptr) return kCipherNoMemory;
  auto* item = reinterpret_cast<QKCipherItem*>(block);
  if (given->length) memcpy(block + sizeof(QKCipherItem), given->bytes, given->length);
  // bytes points into the same block, so freeing the block releases the record and the copy
  // together.
  item->bytes = block + sizeof(QKCipherItem);
  item->length = given->length;
  // The key does not own the block yet if it cannot be recorded, so it is freed here.
  if (ownBlock(&key->core, block, size) != kCipherOK) {
    QKWipeAndFree(block, size);
    return kCipherNoMemory;
  }
  const QKKeyInfoType* type = nullptr;
  QKKeyInfoItem(&type);
  return addInfo(&key->core, type, item);
}

int32_t itemReadBack(QKCipherKey*, void**) { return kCipherKeyInfoUnreadable; }

const QKKeyInfoType kItemInfo = {itemSet, itemReadBack};

// The checks shared by update and finish: the status, or 0 with the handler.
int32_t checkRunning(QKCipherAlgorithm* a, void* random) {
  if (!validAlgorithm(a)) return kCipherBadAlgorithmObject;
  // Any non-null random object is refused.
  if (random != nullptr) return kCipherBadRandomObject;
  if (a->handler == nullptr) return kCipherNoAlgorithm;
  if (a->handler->kind != kRC4HandlerKind) return kCipherWrongKind;
  if (!a->initialised) return kCipherNotInitialised;
  return kCipherOK;
}

int32_t init(QKCipherAlgorithm* a, QKCipherKey* key, const QKCipherChooserEntry* const* chooser, int16_t direction) {
  if (!validAlgorithm(a)) return kCipherBadAlgorithmObject;
  if (!validKey(key)) return kCipherBadKeyObject;
  if (a->handler == nullptr) return kCipherNoAlgorithm;
  if (a->handler->kind != kRC4HandlerKind) return kCipherWrongKind;
  // direction indexes the handler's init slots directly, so it must be 0 or 1.
  int32_t status = a->handler->ops->init[direction](a->handler, key, chooser);
  if (status == kCipherOK) a->initialised = 1;
  return status;
}

int32_t update(QKCipherAlgorithm* a, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in, size_t inLength,
               void* random, int16_t direction) {
  int32_t status = checkRunning(a, random);
  if (status != kCipherOK) return status;
  return a->handler->ops->update[direction](a->handler, out, outLength, room, in, inLength);
}

void finish(QKCipherAlgorithm* a, size_t* outLength, void* random, int16_t direction) {
  // Final on an object that is not running does nothing and leaves outLength unset.
  if (checkRunning(a, random) != kCipherOK) return;
  a->handler->ops->finish[direction](a->handler, outLength);
}

}  // namespace

// The null entry ends handlerInit's walk.
const QKCipherChooserEntry* const kQKCipherChooser[] = {&kRC4Encipher, &kRC4Decipher, nullptr};

int32_t QKAlgorithmInfoRC4(const QKAlgorithmInfoType** outType) {
  *outType = &kRC4Info;
  return 0;
}

int32_t QKKeyInfoItem(const QKKeyInfoType** outType) {
  *outType = &kItemInfo;
  return 0;
}

int32_t QKCipherCreateAlgorithm(QKCipherAlgorithm** out) { return createObject(out, kAlgorithmTag); }

void QKCipherDestroyAlgorithm(QKCipherAlgorithm** algorithm) {
  // Null or invalid objects are ignored, and *algorithm is nulled afterwards, so a repeated
  // destroy does nothing.
  if (algorithm == nullptr || !validAlgorithm(*algorithm)) return;
  QKCipherAlgorithm* a = *algorithm;
  if (a->handler) a->handler->ops->destroy(a->handler);
  freeCore(&a->core);
  QKWipeAndFree(a, sizeof *a);
  *algorithm = nullptr;
}

int32_t QKCipherSetAlgorithmInfo(QKCipherAlgorithm* a, QKAlgorithmInfoProc proc, void* value) {
  if (!validAlgorithm(a)) return kCipherBadAlgorithmObject;
  const QKAlgorithmInfoType* type = nullptr;
  if (proc == nullptr || proc(&type) != 0 || type == nullptr) return kCipherInfoTypeFailed;
  // Algorithm info can be set only once; a handler that is already present means it was set.
  if (a->handler != nullptr) return kCipherInfoSetTwice;
  int32_t status = type->add(a, value);
  if (status == kCipherOK) status = type->makeHandler(a, value);
  // Any failure from add or makeHandler is reported as kCipherNoMemory.
  return status == kCipherOK ? kCipherOK : kCipherNoMemory;
}

int32_t QKCipherGetAlgorithmInfo(QKCipherAlgorithm* a, QKAlgorithmInfoProc proc, void** outValue) {
  if (!validAlgorithm(a)) return kCipherBadAlgorithmObject;
  const QKAlgorithmInfoType* type = nullptr;
  if (proc == nullptr || proc(&type) != 0 || type == nullptr) return kCipherInfoTypeFailed;
  // When the handler serves this type, the value given at set time is returned; otherwise the
  // type's readBack answers.
  if (a->handler == nullptr || a->handler->infoType != type) return type->readBack(a, outValue);
  *outValue = a->handler->infoValue;
  return kCipherOK;
}

int32_t QKCipherCreateKey(QKCipherKey** out) { return createObject(out, kKeyTag); }

void QKCipherDestroyKey(QKCipherKey** key) {
  if (key == nullptr || *key == nullptr || !validKey(*key)) return;
  QKCipherKey* k = *key;
  freeCore(&k->core);
  QKWipeAndFree(k, sizeof *k);
  *key = nullptr;
}

int32_t QKCipherSetKeyInfo(QKCipherKey* key, QKKeyInfoProc proc, void* value) {
  if (!validKey(key)) return kCipherBadKeyObject;
  const QKKeyInfoType* type = nullptr;
  if (proc == nullptr || proc(&type) != 0 || type == nullptr) return kCipherWrongKind;
  // Key info can be set only once; any stored pair refuses another.
  if (key->core.infoCount > 0) return kCipherKeyInfoSetTwice;
  return type->set(key, value);
}

int32_t QKCipherGetKeyInfo(QKCipherKey* key, QKKeyInfoProc proc, void** outValue) {
  if (!validKey(key)) return kCipherBadKeyObject;
  if (key->core.infoCount == 0) return kCipherKeyWithoutInfo;
  return fetchKeyInfo(key, proc, outValue);
}

// The cancel procedure is accepted but not used.
int32_t QKCipherEncryptInit(QKCipherAlgorithm* a, QKCipherKey* k, const QKCipherChooserEntry* const* c, QKCipherCancelProc) {
  return init(a, k, c, 1);
}
int32_t QKCipherDecryptInit(QKCipherAlgorithm* a, QKCipherKey* k, const QKCipherChooserEntry* const* c, QKCipherCancelProc) {
  return init(a, k, c, 0);
}
int32_t QKCipherEncryptUpdate(QKCipherAlgorithm* a, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in,
                              size_t inLength, void* random, QKCipherCancelProc) {
  return update(a, out, outLength, room, in, inLength, random, 1);
}
int32_t QKCipherDecryptUpdate(QKCipherAlgorithm* a, uint8_t* out, size_t* outLength, size_t room, const uint8_t* in,
                              size_t inLength, void* random, QKCipherCancelProc) {
  return update(a, out, outLength, room, in, inLength, random, 0);
}
// The output buffer and room are ignored, since finishing produces no bytes here.
void QKCipherEncryptFinal(QKCipherAlgorithm* a, uint8_t*, size_t* outLength, size_t, void* random, QKCipherCancelProc) {
  finish(a, outLength, random, 1);
}
void QKCipherDecryptFinal(QKCipherAlgorithm* a, uint8_t*, size_t* outLength, size_t, void* random, QKCipherCancelProc) {
  finish(a, outLength, random, 0);
}

// Leading zero bytes are skipped, then bits are counted from the highest set bit. For {0x00,
// 0x05}, i is 1, bits starts at 8, and 0x05 shifts left five times before its top bit is set,
// giving 3. Empty or all-zero input gives 0.
uint32_t QKCipherBitLength(const uint8_t* bytes, size_t count) {
  size_t i = 0;
  while (i < count && bytes[i] == 0) i++;
  if (i == count) return 0;
  uint32_t bits = static_cast<uint32_t>(count - i) * 8;
  for (uint8_t top = bytes[i]; !(top & 0x80); top <<= 1) bits--;
  return bits;
}
