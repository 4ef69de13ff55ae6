#pragma once
// The page record behind PDPage and the page cache's operations that the document layer uses.

#include "doclib/include/pd_page.h"

struct PDPageRect {
  int16_t left;
  int16_t bottom;
  int16_t right;
  int16_t top;
};

struct PDPageRec {
  PDDoc doc;
  int32_t pageNum;  // -1: the record holds no page
  ObxObj pageDict;
  void* contentHolder;  // the page's content machine, when one ran
  int16_t lastRunStatus;
  int16_t useCount;
  int16_t hitCount;
  uint32_t flags;
  PDPageRect bbox;
  int16_t bboxValid;
  PDPageRect mediaBox;
  PDPageRect cropBox;
  int16_t width;  // of the crop box, or its height when the page is turned
  int16_t height;
};

// Index in the page cache; raises genErrBadParm for anything that is not a cached page.
int32_t PDPageCheckValid(PDPage page);
// True when the content holder was freed.
QKBool PDPageDropContent(PDPage page);
QKBool PDDocDropPageContents(PDDoc doc);
void PDDocRenumberPages(PDDoc doc);
void PDDocNormalizePageRange(PDDoc doc, int32_t* first, int32_t* last, int32_t* outPageCount);
void PDPageRereadBoxesOf(PDDoc doc, ObxObj pageDict);
void PDPageContentChanged(PDPage page);
