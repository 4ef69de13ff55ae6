#pragma once
/* Thumbnails: small images of pages stored under a page's Thumb key. The caller draws them;
   the library sizes, encodes and stores them. Failures are raised. */

#include "pd_page.h"

/* The pixel buffer handed to the draw procedure: the rows follow the header, rowBytes each. */
typedef struct PDThumbPixels {
  int16_t width;
  int16_t height;
  int16_t rowBytes;
  uint8_t rows[];
} PDThumbPixels;

/* A thumbnail being made, as the created procedure sees it. */
typedef struct PDThumbRec* PDThumb;

/* 0 stops the run before the page. */
typedef QKBool (*PDThumbContinueProc)(int32_t pageNum, void* serverData);
/* Fills the pixels; nonzero when it drew. */
typedef QKBool (*PDThumbDrawProc)(PDPage page, Fixed scale, int32_t width, int32_t height, PDThumbPixels* pixels,
                                  void* serverData);
typedef void (*PDThumbCreatedProc)(PDThumb thumb, void* serverData);

/* Each procedure may be null. */
typedef struct PDThumbCreationServer {
  void* reserved;
  PDThumbContinueProc continueProc;
  PDThumbDrawProc drawProc;
  PDThumbCreatedProc createdProc;
} PDThumbCreationServer;

/* Nonzero ends the run. */
typedef QKBool (*PDThumbCancelProc)(void* clientData);

/* Makes a thumbnail for every page of the range (-2: the last page; a first page of -3: all)
   that has none. The colour space is DeviceGray, DeviceRGB or DeviceCMYK; with a lookup table of
   components x (highestIndex + 1) bytes the thumbnails are indexed into it. */
DORRICK_API void PDDocCreateThumbs(PDDoc doc, int32_t firstPage, int32_t lastPage, const PDThumbCreationServer* server,
                                   void* serverData, QKAtom colorSpace, int32_t bitsPerComponent,
                                   int32_t highestIndex, const uint8_t* lookup, ObxProgressMonitor* monitor,
                                   void* monitorClientData, PDThumbCancelProc cancelProc, void* cancelClientData);
/* Removes the Thumb entry of every page of the range. */
DORRICK_API void PDDocDeleteThumbs(PDDoc doc, int32_t firstPage, int32_t lastPage, ObxProgressMonitor* monitor,
                                   void* monitorClientData);
/* The page the thumbnail belongs to, its number and its size in pixels. */
DORRICK_API ObxObj PDThumbGetPageObxObj(PDThumb thumb);
DORRICK_API int32_t PDThumbGetPageNum(PDThumb thumb);
DORRICK_API ObxObj PDThumbGetObxObj(PDThumb thumb);
