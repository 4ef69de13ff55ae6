#pragma once
// Where the dropped direct composites of a document were, so that a new parse of their container
// puts each back into its old slot and values held for them stay valid.
//
// The parts dropped with an object (the root: the object whose contents went) are chained from
// it in the order a parse makes them again, so a parse mostly takes the chain's first part. The
// links live in the parts' own entries, the head of each chain in an array beside the root's table
// block; both go to the temporary file with their blocks.

#include <stdint.h>

struct ObxDoc;
struct ObxTable;

// Makes sure the root can head a chain; raises genErrNoMemory when it cannot, and while another
// purge runs (that purge may be inside this very allocation).
void ObxPosIndexReserve(ObxDoc* doc, bool rootIndirect, uint32_t root);
// Puts the direct part at the front of the root's chain. Parts are entered in the reverse of the
// order a parse makes them.
void ObxPosIndexInsert(ObxDoc* doc, bool rootIndirect, uint32_t root, uint32_t part);
// The second word of the part dropped with the root at the location with the type, taken out of
// the chain; 0 when there is none.
uint32_t ObxPosIndexTake(ObxDoc* doc, bool rootIndirect, uint32_t root, int32_t location, uint32_t type);
// Takes a chained part out of its chain before its slot is freed.
void ObxPosIndexForget(ObxDoc* doc, uint32_t part);
void ObxPosIndexFreeHeads(ObxTable& table);
