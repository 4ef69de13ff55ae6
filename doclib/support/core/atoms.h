#pragma once
// The atom table: a chained hash of the texts, the texts by atom number, and the blocks that
// hold the texts (a stored text never moves).

#include <cstdint>

#include "doclib/include/qk_atoms.h"

struct QKArray;

// Texts are stored zero-terminated one after another.
struct QKAtomTextBlock {
  int32_t used;
  int32_t size;
  char* data;
};

struct QKAtomTable {
  int32_t bucketCount;        // also the hash modulus
  QKArray* chains;            // {atom, next} elements: the bucket heads first, overflow behind
  QKArray* texts;             // per atom: block index << 16 | offset in the block
  QKAtomTextBlock* blocks;
  int32_t blockCount;
  int32_t blockRoom;
  int32_t laterBlockSize;
};

// Start-up and shut-down stages of the support layer: the process's table with the built-in
// atoms, and its release.
void QKAtomInit();
void QKAtomTerm();

// A bucket count of 0 or less raises genErrBadParm; other sizes of 0 or less take defaults.
QKAtomTable* QKAtomTableNew(int32_t bucketCount, int32_t initialAtomCapacity, int32_t firstBlockSize,
                            int32_t laterBlockSize);
void QKAtomTableDestroy(QKAtomTable* table);
// The text's atom or QKAtomNone; *bucket receives the text's bucket for a following add.
QKAtom QKAtomTableFind(const QKAtomTable* table, const char* text, int32_t* bucket);
QKAtom QKAtomTableAdd(QKAtomTable* table, const char* text, int32_t bucket);
const char* QKAtomTableGetString(const QKAtomTable* table, QKAtom atom);
// Copies the text into the blocks; returns its place (block index << 16 | offset).
uint32_t QKAtomTableStoreString(QKAtomTable* table, const char* text);
