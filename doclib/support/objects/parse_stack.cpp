/*
 * Holds the parser's value stack in a list of growable arrays so that none passes 64 KB. Pushes
 * fill the top array in use and move to the next one when it is full. Drops empty arrays from the
 * top but keep the first one in use. Reads walk down from the top, counting positions from it.
 * ObxPStackNew must make the stack, with one array in use, before any other call.
 */
#include <string.h>

#include "doclib/support/core/array.h"
#include "doclib/support/objects/parser.h"
#include "qk_exceptions.h"
#include "qk_memory.h"

// Chunks of 8-byte values, each a growable array kept below 64 KB.
struct ObxPStack {
  QKArray** chunks;
  // Arrays created so far; those at inUse and above are empty and are kept for reuse by later
  // pushes.
  int32_t made;
  int32_t inUse;  // chunks[0 .. inUse - 1] are in use
  int32_t depth;
};

namespace {

// 8164 values of 8 bytes take 65312 bytes, which is under 64 KB; Drop also stores counts back as
// 16-bit.
constexpr int32_t kChunkValues = 8164;

void makeChunks(ObxPStack* s, int32_t more) {
  auto* chunks = static_cast<QKArray**>(QKrealloc(s->chunks, sizeof(QKArray*) * (s->made + more)));
  if (chunks == nullptr) QKRaise(genErrNoMemory);
  s->chunks = chunks;
  for (int32_t i = 0; i < more; i++) {
    s->chunks[s->made] = QKArrayNewEx(sizeof(ObxObj), 4, 32);
    s->made++;
  }
}

}  // namespace

ObxPStack* ObxPStackNew(void) {
  auto* s = static_cast<ObxPStack*>(QKcalloc(1, sizeof(ObxPStack)));
  if (s == nullptr) QKRaise(genErrNoMemory);
  QK_TRY
    makeChunks(s, 4);
  QK_CATCH
    ObxPStackFree(s);
    QK_RERAISE();
  QK_END_TRY
  s->inUse = 1;
  return s;
}

void ObxPStackFree(ObxPStack* s) {
  if (s == nullptr) return;
  for (int32_t i = 0; i < s->made; i++) QKArrayDestroy(s->chunks[i]);
  QKfree(s->chunks);
  QKfree(s);
}

void ObxPStackPush(ObxPStack* s, ObxObj value) {
  QKArray* chunk = s->chunks[s->inUse - 1];
  if (chunk->count >= kChunkValues) {
    // When every made array is full, 32 more are added at once, so the pointer list is reallocated
    // once per 32 arrays.
    if (s->inUse == s->made) makeChunks(s, 32);
    chunk = s->chunks[s->inUse++];
  }
  QKArrayAppend(chunk, &value);
  s->depth++;
}

ObxObj ObxPStackPop(ObxPStack* s) {
  ObxObj top = ObxPStackTop(s);
  ObxPStackDrop(s, 1);
  return top;
}

void ObxPStackDrop(ObxPStack* s, int32_t n) {
  if (n > s->depth) QKRaise(obxSynErrPStackUnderflow);
  s->depth -= n;
  while (n > 0) {
    QKArray* chunk = s->chunks[s->inUse - 1];
    // Takes as much as it can from the top array; an emptied array stays in use only when it is
    // the first.
    int32_t take = n < chunk->count ? n : chunk->count;
    chunk->count = static_cast<uint16_t>(chunk->count - take);
    n -= take;
    if (chunk->count == 0 && s->inUse > 1) s->inUse--;
  }
}

ObxObj ObxPStackTop(ObxPStack* s) { return ObxPStackPeek(s, 0); }

ObxObj ObxPStackPeek(ObxPStack* s, int32_t depth) {
  if (depth < 0 || depth >= s->depth) QKRaise(obxSynErrPStackUnderflow);
  for (int32_t i = s->inUse - 1; i >= 0; i--) {
    QKArray* chunk = s->chunks[i];
    if (depth < chunk->count) return *QKArrayElement<ObxObj>(chunk, chunk->count - 1 - depth);
    depth -= chunk->count;
  }
  QKRaise(obxSynErrPStackUnderflow);
}

void ObxPStackCopyTop(ObxPStack* s, ObxObj* out, int32_t n) {
  if (n > s->depth) QKRaise(obxSynErrPStackUnderflow);
  // Walk down to the chunk holding the n-th value from the top, then copy upwards.
  int32_t i = s->inUse - 1;
  int32_t left = n;
  // Example: n = 3 with 2 values in the top array leaves left = 1, so copying starts at the last
  // value of the array below.
  while (left > s->chunks[i]->count) {
    left -= s->chunks[i]->count;
    i--;
  }
  QKArray* chunk = s->chunks[i];
  int32_t at = chunk->count - left;
  int32_t copied = 0;
  for (; i < s->inUse; i++, at = 0) {
    chunk = s->chunks[i];
    int32_t k = chunk->count - at;
    if (k > n - copied) k = n - copied;
    if (k > 0) memcpy(out + copied, QKArrayElement<ObxObj>(chunk, at), sizeof(ObxObj) * k);
    copied += k;
  }
}

int32_t ObxPStackDepth(const ObxPStack* s) { return s->depth; }
