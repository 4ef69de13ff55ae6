#pragma once
// The CMap builder: gathers the code-space ranges and mappings of a CMap program (and of the
// CMaps it uses) and makes the code mapper that looks codes up in them.

#include <stdint.h>

#include "doclib/fonts/cmaps/code_mapper.h"

struct CMapBuilder;

// Raises genErrNoMemory.
CMapBuilder* CMapBuilderNew();
void CMapBuilderDestroy(CMapBuilder* builder);
// Adds a range of codes of codeLength bytes, first to last: a code-space range (kind 4), CIDs
// from destination on (kinds 1 and 2), or byte strings from bytes[0 .. destinationLength) on
// (kind 0, the last bytes counting up along the range). Non-zero when the entry is refused.
int32_t CMapBuilderAdd(CMapBuilder* builder, uint32_t first, uint32_t last, int32_t codeLength,
                       uint32_t destination, const uint8_t* bytes, int32_t destinationLength, uint16_t kind);
// The descendant font of the entries added after it.
void CMapBuilderUseFont(CMapBuilder* builder, uint16_t font);
// Adds every range of a mapper made by CMapMakeMapper; non-zero for any other mapper or when an
// entry is refused.
int32_t CMapBuilderMerge(PDCodeMapper* mapper, CMapBuilder* builder);
// The mapper of what was added; later entries win where ranges overlap, and notdef ranges
// count only where no other range maps a code. Raises pdErrBadCMap when nothing was added.
PDCodeMapper* CMapMakeMapper(CMapBuilder* builder);
// True when the mapper was made by CMapMakeMapper.
bool CMapIsBuiltMapper(const PDCodeMapper* mapper);
