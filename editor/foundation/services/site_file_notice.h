#pragma once
// The notice to the site component that a file of the site changed.

class TURLHandle;

// 'fpSF' after a save, 'fpRF' after a removal; the site component gets the file's path.
void NotifySiteOfFile(int code, const TURLHandle& url);
