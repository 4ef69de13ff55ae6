#pragma once
// How a URL reads the image of its file: the image subsystem gives one reader per image format
// ('igif', 'ijpg', 'ibmp'); a format without a reader gives no image.

class TAbstractImageHandle;
class TInputStream;

// Answers a new image handle read from the stream (fresh: never a shared, cached image), or
// null when the stream holds no image of the format.
using TImageReadFunction = TAbstractImageHandle* (*)(TInputStream* stream, int fresh);

// Installs (or, with null, removes) the reader of a format.
void SetImageReader(int format, TImageReadFunction read);
TAbstractImageHandle* ReadImageOfFormat(int format, TInputStream* stream, int fresh);
