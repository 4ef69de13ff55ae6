#pragma once
// The support layer's start and stop: atoms, the file layer with the built-in file system, and
// the configuration table.

void QKSupportInit();
void QKSupportTerm();
