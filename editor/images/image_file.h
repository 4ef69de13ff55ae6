#pragma once
// Reading image files: the dispatch over the file formats by their signatures, and the handle
// of a URL's image, shared with the URL's cache while the file is unchanged.

class TAbstractImageHandle;
class TImageHandle;
class TInputStream;
class TURLHandle;

// The image of the stream in the first format whose signature it starts with: GIF, else BMP
// (brought into the program palette when mapToPalette is set), else JPEG. Answers a new
// handle, the type ('igif', 'ibmp' or 'ijpg') in *type, or null, also when a reader throws.
TImageHandle* ReadImageFile(TInputStream* stream, int mapToPalette, int* type);

// Makes ReadImageFile the URLs' reader of every image format.
void InstallImageFileReader();

// A new handle on the image of the URL's local file, which the caller owns: the URL's cached
// image while the file is unchanged, else the file read anew (webReady: a BMP brought into the
// program palette, and so never taken from the cache); the type read becomes the URL's. Null
// for a URL that is not a local file, a missing file or one no reader accepts. Throws long 2
// when a cached file changed and no longer reads.
TAbstractImageHandle* GetImageHandleForURL(const TURLHandle& url, int webReady);
