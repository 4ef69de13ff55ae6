#pragma once
// Walks along the ring of beads, and the thread repair the linearized save uses.

#include "doclib/include/pd_thread.h"

// False ends the walk; steps counts from 0 at the start bead.
typedef QKBool (*PDBeadVisit)(ObxObj bead, int32_t steps, void* clientData);
// Visits the beads from the start along N until the ring comes back to it; answers the number
// visited. A broken ring (N missing or not a bead) ends the walk, and so does a ring longer than
// the document's object count, which can only go round a loop that misses the start.
int32_t PDBeadRingWalk(ObxObj start, PDBeadVisit visit, void* clientData);
// Every bead of every thread's ring that lacks T gets T = its thread. Errors end it quietly.
void PDDocFixBeadThreads(PDDoc doc);
