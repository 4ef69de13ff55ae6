#pragma once
// The configuration table of the support layer.

#include "doclib/include/qk_configuration.h"

// Creates the table with the start-up keys; raises genErrNoMemory.
void QKConfigurationInit();
// Frees every entry and the table; nothing when there is none.
void QKConfigurationTerm();
// Replaces the value of an existing key, else appends an entry (raising genErrNoMemory).
void QKSetConfiguration(QKAtom key, intptr_t value);
