#pragma once
// The word finder's part of the library's start and stop: the receivers that keep each
// document's own word finder in step with page edits and destroy it when the document closes.

void WFLayerInit();
void WFLayerTerm();
