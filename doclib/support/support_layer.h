#pragma once
// The support layer's start and stop: atoms and the configuration table. (The built-in file
// system and the received-data cache join here with the file layer.)

void QKSupportInit();
void QKSupportTerm();
