// The word finder's face: creation and destruction, the per-page word lists with their use
// counts, enumeration, the accessors of words and styles, the page upkeep and the string
// utilities that filter and split text by character type.

#include "doclib/text/text_layer.h"

#include <string.h>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/interactive/annot_appearance.h"
#include "doclib/fonts/encodings/glyph_tables.h"
#include "doclib/include/pd_annot.h"
#include "doclib/include/pd_text_xlate.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_memory.h"
#include "doclib/include/qv_notifications.h"
#include "doclib/support/core/fixed_matrix.h"
#include "doclib/text/word_finder_private.h"

namespace {

// Glyph names turned into atoms by WfCreate, one per slot of delimiterAtoms; the index of a name
// here is the index of its atom there, so the two orders must stay in step.
const char* const kWfDelimiterNames[kWFDelimiterAtoms] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "parenleft", "parenright", "plus",
    "comma", "period", "slash", "colon", "semicolon", "less", "equal", "greater", "question", "at", "bracketleft",
    "braceright", "bar", "bullet", "florin", "quotedblbase", "ellipsis", "perthousand", "quotedblleft", "emdash",
    "quotedblright", "endash", "trademark", "tilda", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar",
    "section", "copyright", "ordfeminine", "registered", "guillemotleft", "logicalnot", "", "degree", "plusminus",
    "twosuperior", "threesuperior", "paragraph", "periodcentered", "onesuperior", "ordmasculine", "onequarter",
    "guillemotright", "onehalf", "threequarters", "questiondown", "multiply", "hyphen", "divide", "tilde",
    "asciitilde", "circumflex", "asciicircum", "quoteleft", "underscore", "guilsinglleft", "quotesinglbase",
    "guilsinglright", "fraction", "asterisk", "backslash", "dagger", "braceleft", "bracketright", "", "daggerdbl", "",
    "", "", "", ""};

// Used by WfCreate when the caller passes no ligature list; the nullptr entry marks the end of the
// list.
const char* kWfDefaultLigatures[] = {"fi", "fl", "ff", "ffi", "ffl", "ch", "cl", "ct", "ll",
                                     "ss", "fs", "st", "oe", "ae", "OE", "AE", nullptr};

// Drops the cached page list. Only the entries of words are freed; xy, content, sorted, text and
// lineCounts are just emptied and kept for the next build. A currentPage of -1 is what the other
// routines read as "no list cached", and kWFRoff is cleared so it is judged again for the next
// page.
void WfFreeList(PDWordFinderRec* wf) {
  if (wf->words != nullptr)
    for (PDWordRec* w : *wf->words) WFFreeWord(w);
  if (wf->words) wf->words->clear();
  if (wf->xy) wf->xy->clear();
  if (wf->content) wf->content->clear();
  for (auto* s : wf->sorted)
    if (s) s->clear();
  if (wf->text) wf->text->clear();
  if (wf->lineCounts) wf->lineCounts->clear();
  wf->state &= ~kWFRoff;
  wf->stackedGlyphs = 0;
  wf->currentPage = -1;
  wf->wordCount = 0;
}

// Frees a set-aside list: its words, then its four vectors. The HeldList entry itself stays in
// held, and the caller erases it.
void WfFreeHeld(PDWordFinderRec::HeldList& h) {
  for (PDWordRec* w : *h.words) WFFreeWord(w);
  delete h.words;
  delete h.text;
  delete h.xy;
  delete h.content;
}

// The current list stays with its holders, and the finder builds the next one apart from it.
void WfSetAside(PDWordFinderRec* wf) {
  // The held entry takes over the four vectors and the current use count. Fresh vectors replace
  // them, so WfFreeList never touches what callers still hold. sorted and lineCounts are not set
  // aside and are reused.
  wf->held->push_back({wf->currentPage, wf->currentUses, wf->words, wf->text, wf->xy, wf->content});
  wf->words = new std::vector<PDWordRec*>();
  wf->text = new std::vector<WFEntry>();
  wf->xy = new std::vector<PDWordRec*>();
  wf->content = new std::vector<PDWordRec*>();
  wf->currentUses = 0;
  wf->currentPage = -1;
}

// Purge callback. It frees nothing and returns false while any list is acquired (useCount) or when
// no page is cached. Otherwise it drops the cached list and reports true. Held lists are left
// alone.
QKBool WfPurge(int32_t, void* data) {
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(data);
  if (wf->useCount != 0 || wf->currentPage < 0) return false;
  WfFreeList(wf);
  return true;
}

// Unregisters the purge proc first so it cannot run on a finder being freed. charTypes and
// outputVector are freed only when the kWFMade flags show WfCreate allocated them; caller-supplied
// tables are never freed. WfCreate's catch path also calls this on a half-built finder.
void WfDestroy(PDWordFinderRec* wf) {
  QKUnregisterPurgeProc(WfPurge, wf);
  WFFreePending(wf);
  WfFreeList(wf);
  for (auto& h : *wf->held) WfFreeHeld(h);
  delete wf->held;
  WFFreeFontMaps(wf);
  if (wf->state & kWFMadeTypes) QKfree(wf->charTypes);
  if (wf->state & kWFMadeVector) QKfree(wf->outputVector);
  QKfree(wf->standardNames);
  QKfree(wf->expertNames);
  delete wf->styles;
  delete wf->words;
  delete wf->xy;
  delete wf->content;
  delete wf->sorted[0];
  delete wf->sorted[1];
  delete wf->text;
  delete wf->lineCounts;
  delete wf;
}

void WfCheck(PDWordFinderRec* wf) {
  if (wf == nullptr) QKRaise(genErrBadParm);
}

// A version of 0 means the latest; a negative version or one past kWFLatestVersion raises
// genErrBadParm. All vectors are allocated before the try, so the cleanup in QK_CATCH can delete
// each of them. wf is volatile so the catch block can use it.
PDWordFinder WfCreate(PDDoc doc, const uint16_t* charTypes, const char** outputVector, const char** ligatures,
                      int16_t version, uint16_t readFlags, void* clientData, bool unicode) {
  PDDocCheckValid(doc);
  if (version < 0 || version > kWFLatestVersion) QKRaise(genErrBadParm);
  PDWordFinderRec* volatile wf = new PDWordFinderRec{};
  wf->styles = new std::vector<WFStyleEntry>();
  wf->styles->reserve(20);
  wf->words = new std::vector<PDWordRec*>();
  wf->xy = new std::vector<PDWordRec*>();
  wf->content = new std::vector<PDWordRec*>();
  wf->sorted[0] = new std::vector<PDWordRec*>();
  wf->sorted[1] = new std::vector<PDWordRec*>();
  wf->text = new std::vector<WFEntry>();
  wf->lineCounts = new std::vector<int16_t>();
  wf->held = new std::vector<PDWordFinderRec::HeldList>();
  wf->currentPage = -1;
  QK_TRY
    QKRegisterPurgeProc(WfPurge, wf, 145);
    wf->unicode = unicode;
    if (charTypes != nullptr) {
      wf->charTypes = const_cast<uint16_t*>(charTypes);
    } else {
      // Without caller types, a private 256-entry copy of the host types is made and flagged
      // kWFMadeTypes.
      wf->charTypes = static_cast<uint16_t*>(QKmalloc(256 * sizeof(uint16_t)));
      if (wf->charTypes == nullptr) QKRaise(genErrNoMemory);
      memcpy(wf->charTypes, WFDefaultHostTypes(), 256 * sizeof(uint16_t));
      // For unicode, the table is rebuilt so that each host type sits at the code
      // PDXlateToPDFDocEnc gives for that host byte. Codes that no byte maps to keep type 0. When
      // several bytes map to one code, the last one wins.
      if (unicode) {
        // The host types moved to the codes of the output encoding.
        const uint16_t* host = WFDefaultHostTypes();
        for (int c = 0; c < 256; c++) wf->charTypes[c] = 0;
        for (int c = 0; c < 256; c++) {
          char from = static_cast<char>(c), to = 0;
          PDXlateToPDFDocEnc(&from, &to, 1);
          uint8_t t = static_cast<uint8_t>(to);
          // Only byte 32 may set the type of code 32, so a byte that translates to a space cannot
          // overwrite the space's type.
          if (t == 32 && c != 32) continue;
          wf->charTypes[t] = host[c];
        }
      }
      wf->state |= kWFMadeTypes;
    }
    // A caller's vector is used as is. Otherwise the PDFDoc vector is loaded for unicode and the
    // host vector for the other mode, and it is flagged owned.
    if (outputVector != nullptr) {
      wf->outputVector = outputVector;
    } else {
      wf->outputVector = PDLoadEncodingVector(unicode ? kPDResPDFDocVector : kPDResHostVector);
      if (wf->outputVector == nullptr) QKRaise(genErrResourceLoadFailed);
      wf->state |= kWFMadeVector;
    }
    wf->ligatures = ligatures != nullptr ? ligatures : kWfDefaultLigatures;
    wf->cachedFontIndex = wf->cachedFontId = 0xFFFF;
    wf->clientData = clientData;
    wf->doc = doc;
    wf->readFlags = readFlags;
    wf->version = version == 0 ? kWFLatestVersion : version;
    wf->standardNames = PDLoadEncodingVector(kPDResFullStandardVector);
    // Only a vector loaded here is patched: its empty slots take the full standard names, and a
    // caller's vector is never written.
    if (unicode && (wf->state & kWFMadeVector) && wf->standardNames != nullptr)
      for (int c = 0; c < 256; c++)
        if (wf->outputVector[c] == nullptr) wf->outputVector[c] = wf->standardNames[c];
    for (int i = 0; i < kWFDelimiterAtoms; i++) wf->delimiterAtoms[i] = QKAtomFromString(kWfDelimiterNames[i]);
  // On any failure the partly built finder is torn down and the error passes on to the caller.
  QK_CATCH
    WfDestroy(wf);
    QK_RERAISE();
  QK_END_TRY
  return wf;
}

// Runs the page's text and its visible annotations' appearances through the content machine.
int32_t WfGoOn(void*, QKErrorCode code, const char*) { return code != genErrNoMemory; }

// Builds one content machine over the stream and sends each text run to WFTextRunProc with the
// finder as client data. WfGoOn is the error proc and returns 0 only for genErrNoMemory. The
// machine is destroyed on both the normal and the error path.
void WfRunStream(PDWordFinderRec* wf, ObxObj contents, ObxObj resources, const FixedMatrix* base) {
  PDContentMachine* volatile m = nullptr;
  QK_TRY
    m = PDContentMachineCreate(PDDocGetObxDoc(wf->doc), static_cast<PDFontCache*>(wf->doc->fontCache), contents,
                               resources);
    if (base != nullptr) m->baseMatrix = *base;
    m->errorProc = WfGoOn;
    m->textProc = WFTextRunProc;
    m->clientData = wf;
    PDContentMachineRun(m);
  QK_CATCH
    PDContentMachineDestroy(m);
    QK_RERAISE();
  QK_END_TRY
  PDContentMachineDestroy(m);
}

// The page's own content is run only when its resources list Font or XObject. Annotations follow
// in index order, each under its appearance matrix.
void WfRunPage(PDWordFinderRec* wf, PDPage page) {
  ObxObj resources = PDPageGetObxResources(page);
  if (ObxDictKnown(resources, QKAtomFromString("Font")) || ObxDictKnown(resources, QKAtomFromString("XObject")))
    WfRunStream(wf, PDPageGetObxObj(page), ObxNewNull(), nullptr);
  int32_t count = PDPageGetNumAnnots(page);
  for (int32_t i = 0; i < count; i++) {
    PDAnnot annot = PDPageGetAnnot(page, i);
    // Annotations with flag bit 0x2 set are skipped, and so is any annotation whose appearance is
    // missing or not a stream.
    if (PDAnnotGetFlags(annot) & 0x2) continue;
    ObxObj stream;
    if (!PDAnnotGetAppearance(annot, &stream) || ObxObjGetType(stream) != ObxTypeStream) continue;
    FixedMatrix matrix;
    // The matrix starts as identity before PDAnnotGetAppearanceMatrix fills it.
    FixedMatrixSetIdentity(&matrix);
    PDAnnotGetAppearanceMatrix(annot, &matrix);
    WfRunStream(wf, stream, ObxDictGet(ObxStreamDict(stream), QKAtomFromString("Resources")), &matrix);
  }
}

// count comes from words, and *first is its element 0, or nullptr when the page has no words. The
// xy array is handed out for a list built by this call even without WXE_XY_SORT. The content-order
// array needs WXE_CONTENT_ORDER. Both stay nullptr on an empty list. Each is the data of a
// WFWordArray vector, seen as a PDWord array.
void WfGive(PDWordFinderRec* wf, PDWord* first, PDWord** xy, PDWord** content, int32_t* count, bool fresh) {
  *count = static_cast<int32_t>(wf->words->size());
  if (xy != nullptr) {
    *xy = nullptr;
    if (*count > 0 && (fresh || (wf->readFlags & WXE_XY_SORT)))
      *xy = reinterpret_cast<PDWord*>(WFWordArray(wf, 0)->data());
  }
  if (content != nullptr) {
    *content = nullptr;
    if (*count > 0 && (wf->readFlags & WXE_CONTENT_ORDER))
      *content = reinterpret_cast<PDWord*>(WFWordArray(wf, 1)->data());
  }
  *first = *count > 0 ? (*wf->words)[0] : nullptr;
}

// The document's finder is unhooked before it is destroyed, so no later lookup reaches freed
// memory. This happens whatever its use count.
void WfDocWillClose(PDDoc doc, void*) {
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(doc->wordFinder);
  if (wf == nullptr) return;
  doc->wordFinder = nullptr;
  WfDestroy(wf);
}

// Keeps the cached list in step with page edits.
void WfPagesDidChange(PDDoc doc, int32_t kind, int32_t first, int32_t last, QKErrorCode error, void*) {
  // Nothing changes after a failed edit, with no cached page, or while a list is acquired.
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(doc->wordFinder);
  if (error != 0 || wf == nullptr || wf->currentPage < 0 || wf->useCount > 0) return;
  int32_t& page = wf->currentPage;
  // Kind 0 moves the cached page up by the size of the range when it lies at or after first. For
  // example, page 5 with first 2 and last 3 becomes 7.
  if (kind == 0) {
    if (page >= first) page += last - first + 1;
  } else if (kind == 1) {
    // Kind 1 drops the list when its page lies inside the range and moves later pages down. For
    // example, page 8 with first 2 and last 3 becomes 6. Other kinds, except 4, only drop a list
    // inside the range.
    if (page >= first && page <= last) WfFreeList(wf);
    else if (page > last) page -= last - first + 1;
  } else if (kind != 4) {
    if (page >= first && page <= last) WfFreeList(wf);
  }
}

// Drops the cached list when that exact page's contents change and no caller holds the list.
void WfContentsDidChange(PDPage page, void*) {
  PDDoc doc = PDPageGetDoc(page);
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(doc->wordFinder);
  if (wf != nullptr && wf->useCount == 0 && wf->currentPage == PDPageGetNumber(page)) WfFreeList(wf);
}


// A word counts as textual unless it has a digit and none of ligature, unmapped type or letter. So
// "42" is not textual, while "a1" is.
bool WfTextual(uint16_t attributes) {
  return !(attributes & WXE_HAS_DIGIT) || (attributes & (WXE_HAS_LIGATURE | WXE_HAS_UNMAPPED_TYPE | WXE_HAS_LETTER));
}

// These are ASCII-only tests and ignore the finder's type table.
bool WfAlnum(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool WfDigit(uint8_t b) { return b >= '0' && b <= '9'; }

}  // namespace

// WFLayerTerm must unregister these same three procs with the same arguments.
void WFLayerInit() {
  QVExtensionMgrRegisterNotification(QVNotifyWillCloseDoc, nullptr, reinterpret_cast<QVNotificationProc>(WfDocWillClose),
                                     nullptr);
  QVExtensionMgrRegisterNotification(QVNotifyPagesDidChange, nullptr,
                                     reinterpret_cast<QVNotificationProc>(WfPagesDidChange), nullptr);
  QVExtensionMgrRegisterNotification(QVNotifyPageContentsDidChange, nullptr,
                                     reinterpret_cast<QVNotificationProc>(WfContentsDidChange), nullptr);
}

void WFLayerTerm() {
  QVExtensionMgrUnregisterNotification(QVNotifyWillCloseDoc, nullptr,
                                       reinterpret_cast<QVNotificationProc>(WfDocWillClose), nullptr);
  QVExtensionMgrUnregisterNotification(QVNotifyPagesDidChange, nullptr,
                                       reinterpret_cast<QVNotificationProc>(WfPagesDidChange), nullptr);
  QVExtensionMgrUnregisterNotification(QVNotifyPageContentsDidChange, nullptr,
                                       reinterpret_cast<QVNotificationProc>(WfContentsDidChange), nullptr);
}

DORRICK_API PDWordFinder PDDocCreateWordFinder(PDDoc doc, const uint16_t* charTypes, const char** outputVector,
                                               const char** ligatures, int16_t version, uint16_t readFlags,
                                               void* clientData) {
  return WfCreate(doc, charTypes, outputVector, ligatures, version, readFlags, clientData, false);
}

DORRICK_API PDWordFinder PDDocCreateWordFinderUCS(PDDoc doc, int16_t version, uint16_t readFlags, void* clientData) {
  return WfCreate(doc, nullptr, nullptr, nullptr, version, readFlags, clientData, true);
}

// Does nothing while a list is acquired, and nothing for the document's own finder, which
// WfDocWillClose destroys.
DORRICK_API void PDWordFinderDestroy(PDWordFinder finder) {
  if (finder == nullptr || finder->useCount > 0 || finder->ownFinder) return;
  WfDestroy(finder);
}

DORRICK_API int16_t PDWordFinderGetLatestAlgVersion(PDWordFinder) { return kWFLatestVersion; }

// The document's finder is made on first request, with the latest version and fixed read flags.
// Because it is always made with the latest version, only a request for 0 or kWFLatestVersion
// returns it; any other version gets nullptr.
DORRICK_API PDWordFinder PDDocGetWordFinder(PDDoc doc, int16_t version) {
  PDDocCheckValid(doc);
  if (doc->wordFinder == nullptr) {
    PDWordFinderRec* wf = WfCreate(doc, nullptr, nullptr, nullptr, 0, WXE_XY_SORT | WXE_CONTENT_ORDER | 0x2, nullptr,
                                   false);
    wf->ownFinder = true;
    doc->wordFinder = wf;
  }
  PDWordFinderRec* wf = static_cast<PDWordFinderRec*>(doc->wordFinder);
  int16_t wanted = version == 0 ? kWFLatestVersion : version;
  return wf->version == wanted ? wf : nullptr;
}

DORRICK_API void PDWordFinderAcquireWordList(PDWordFinder finder, int32_t pageNum, PDWord* outFirstWord,
                                             PDWord** outXYSorted, PDWord** outContentOrder, int32_t* outCount) {
  PDWordFinderRec* wf = finder;
  if (wf == nullptr || outFirstWord == nullptr || outCount == nullptr || pageNum < 0) QKRaise(genErrBadParm);
  // A second acquire of the cached page hands out the same list and raises both counts, so every
  // acquire needs a matching release.
  if (pageNum == wf->currentPage) {
    WfGive(wf, outFirstWord, outXYSorted, outContentOrder, outCount, false);
    wf->useCount++;
    wf->currentUses++;
    return;
  }
  WFFreePending(wf);
  // A list still held by callers is set aside, which leaves currentPage at -1, so the next line
  // frees only a list nobody holds.
  if (wf->currentPage >= 0 && wf->currentUses > 0) WfSetAside(wf);
  if (wf->currentPage >= 0) WfFreeList(wf);
  volatile bool counted = false;
  PDPage volatile page = nullptr;
  volatile QKErrorCode remembered = 0;
  QK_TRY
    if (pageNum >= PDDocGetNumPages(wf->doc)) QKRaise(genErrBadParm);
    // The Creator entry is read only for non-linearized documents. A Creator containing "roff"
    // sets kWFRoff for this build, and WfFreeList clears the flag again.
    if (!PDDocIsLinearized(wf->doc)) {
      char creator[258] = {};
      PDDocGetInfo(wf->doc, "Creator", creator, sizeof creator);
      if (strstr(creator, "roff") != nullptr) wf->state |= kWFRoff;
    }
    // The counts go up before the build, and counted tells the catch path whether to undo them.
    wf->useCount++;
    wf->currentUses++;
    counted = true;
    wf->currentPage = pageNum;
    wf->wordCount = 0;
    memset(&wf->builder, 0, sizeof wf->builder);
    page = PDDocAcquirePage(wf->doc, pageNum);
    PDPageGetCropBox(page, &wf->cropBox);
    WfRunPage(wf, page);
    // An error from WFPageEnd is captured and raised again inside the outer block, so the outer
    // cleanup releases the page and drops the partial list.
    QK_TRY
      WFPageEnd(wf);
    QK_CATCH
      remembered = QK_ERROR_CODE;
    QK_END_TRY
    if (remembered != 0) QKRaise(remembered);
    WfGive(wf, outFirstWord, outXYSorted, outContentOrder, outCount, true);
    PDPageRelease(page);
    page = nullptr;
  // On failure the page is released, the counts are undone and the half-built list is freed.
  // *outCount is zeroed before the error passes on.
  QK_CATCH
    if (page != nullptr) PDPageRelease(page);
    WFFreePending(wf);
    if (counted) {
      wf->useCount--;
      wf->currentUses--;
      WfFreeList(wf);
    }
    *outCount = 0;
    QK_RERAISE();
  QK_END_TRY
}

// Raises genErrBadUnlock when nothing is acquired. For example, after acquiring page 1 twice and
// then page 2, page 1's list is held with 2 uses. Release(1) finds it in held and takes it to 1,
// and the next Release(1) frees and erases it.
DORRICK_API void PDWordFinderReleaseWordList(PDWordFinder finder, int32_t pageNum) {
  if (finder == nullptr) return;
  if (finder->useCount <= 0) QKRaise(genErrBadUnlock);
  finder->useCount--;
  if (pageNum != finder->currentPage || finder->currentUses == 0) {
    auto& held = *finder->held;
    for (size_t i = 0; i < held.size(); i++) {
      // While the current list has no uses, the first held entry is taken whatever its page.
      if (held[i].page != pageNum && finder->currentUses > 0) continue;
      if (--held[i].useCount == 0) {
        WfFreeHeld(held[i]);
        held.erase(held.begin() + static_cast<ptrdiff_t>(i));
      }
      return;
    }
  }
  // With no matching held entry, the use comes off the current list.
  if (finder->currentUses > 0) finder->currentUses--;
}

// A pageNum of -3 walks every page; otherwise it must be a valid page index. Words are passed in
// the words order, not the xy order. A proc returning false ends this page and all later pages,
// and the result is true in every case.
DORRICK_API QKBool PDWordFinderEnumWords(PDWordFinder finder, int32_t pageNum, PDWordProc proc, void* clientData) {
  if (finder == nullptr || proc == nullptr) QKRaise(genErrBadParm);
  int32_t pages = PDDocGetNumPages(finder->doc);
  if (pageNum != -3 && (pageNum < 0 || pageNum >= pages)) QKRaise(genErrBadParm);
  int32_t first = pageNum == -3 ? 0 : pageNum, last = pageNum == -3 ? pages - 1 : pageNum;
  for (int32_t p = first; p <= last; p++) {
    PDWord word;
    int32_t count = 0;
    PDWordFinderAcquireWordList(finder, p, &word, nullptr, nullptr, &count);
    bool stop = false;
    for (int32_t i = 0; i < count && !stop; i++)
      if (!proc(finder, (*finder->words)[static_cast<size_t>(i)], p, clientData)) stop = true;
    PDWordFinderReleaseWordList(finder, p);
    if (stop) break;
  }
  return true;
}

DORRICK_API PDWord PDWordFinderGetNthWord(PDWordFinder finder, int32_t n) {
  WfCheck(finder);
  // Indexes the current list only; an index out of range gives nullptr.
  if (n < 0 || n >= static_cast<int32_t>(finder->words->size())) return nullptr;
  return (*finder->words)[static_cast<size_t>(n)];
}

DORRICK_API int16_t PDWordGetLength(PDWord word) { return word->length; }

DORRICK_API int16_t PDWordGetString(PDWord word, char* buffer, int16_t size) {
  if (word == nullptr || buffer == nullptr) QKRaise(genErrBadParm);
  if (size <= 0) return 0;
  // The last byte of the buffer is kept for the NUL, so the text always ends within it.
  int16_t n = word->length < size - 1 ? word->length : static_cast<int16_t>(size - 1);
  const WFEntry* e = WFWordEntries(word);
  for (int16_t i = 0; i < n; i++) buffer[i] = static_cast<char>(e[i].byte);
  buffer[n] = 0;
  return n;
}

DORRICK_API uint16_t PDWordGetAttr(PDWord word) { return word->attributes; }

// An unrotated word counts its bounding box as quad 0 plus one quad per node; a rotated word
// counts only its nodes.
DORRICK_API int16_t PDWordGetNumQuads(PDWord word) {
  int16_t n = 0;
  for (WFQuadNode* q = word->quads; q != nullptr; q = q->next) n++;
  return (word->attributes & WXE_ROTATED) ? n : static_cast<int16_t>(n + 1);
}

DORRICK_API QKBool PDWordGetNthQuad(PDWord word, int16_t n, FixedQuad* quad) {
  if (n < 0) return false;
  bool rotated = (word->attributes & WXE_ROTATED) != 0;
  if (!rotated && n == 0) {
    *quad = FixedQuad{{word->left, word->top}, {word->right, word->top}, {word->left, word->bottom},
                      {word->right, word->bottom}};
    return true;
  }
  // For unrotated words, node 0 is quad 1. So n = 2 is the second node.
  int16_t k = rotated ? n : static_cast<int16_t>(n - 1);
  for (WFQuadNode* q = word->quads; q != nullptr; q = q->next, k--)
    if (k == 0) {
      *quad = q->quad;
      return true;
    }
  return false;
}

DORRICK_API QKBool PDWordIsRotated(PDWord word) { return (word->attributes & WXE_ROTATED) != 0; }

DORRICK_API void PDWordGetCharacterTypes(PDWord word, uint16_t* types, int16_t size) {
  const WFEntry* e = WFWordEntries(word);
  // Copies min(length, size) types.
  for (int16_t i = 0; i < word->length && i < size; i++) types[i] = e[i].type;
}

DORRICK_API int16_t PDWordGetCharOffset(PDWord word) { return word->charOffset; }
DORRICK_API int8_t PDWordGetCharDelta(PDWord word) { return word->charDelta; }

// Position 0 always comes first when size > 0, followed by each transition's position. The result
// is the count written, at most size.
DORRICK_API int16_t PDWordGetStyleTransition(PDWord word, int16_t* positions, int16_t size) {
  int16_t n = 0;
  if (size > 0) positions[n++] = 0;
  for (PDStyleRec* s = word->styles; s != nullptr && n < size; s = s->next) positions[n++] = s->position;
  return n;
}

DORRICK_API PDStyle PDWordGetNthCharStyle(PDWordFinder finder, PDWord word, int16_t n) {
  if (n < 0) QKRaise(genErrBadParm);
  if (n == 0) return WFWordFirstStyle(finder, word);
  // The style in effect at the position: the last transition at or before it.
  PDStyleRec* found = nullptr;
  for (PDStyleRec* s = word->styles; s != nullptr && s->position <= n; s = s->next) found = s;
  return found != nullptr ? found : WFWordFirstStyle(finder, word);
}

// Fills the finder's single scratch record. The pointer it returns is overwritten by the next call
// on the same finder. Its next field continues into the word's transitions.
PDStyleRec* WFWordFirstStyle(PDWordFinderRec* wf, PDWordRec* w) {
  wf->scratch.next = w->styles;
  wf->scratch.styleIndex = w->firstStyle;
  wf->scratch.position = 0;
  wf->scratch.finder = wf;
  return &wf->scratch;
}

namespace {

// Gives nullptr for a null style or finder, a missing table, or an index outside the table.
const WFStyleEntry* WfStyleEntry(PDStyle style) {
  if (style == nullptr || style->finder == nullptr || style->finder->styles == nullptr) return nullptr;
  const auto& table = *style->finder->styles;
  if (style->styleIndex < 0 || static_cast<size_t>(style->styleIndex) >= table.size()) return nullptr;
  return &table[static_cast<size_t>(style->styleIndex)];
}

}  // namespace

DORRICK_API PDFont PDStyleGetFont(PDStyle style) {
  const WFStyleEntry* e = WfStyleEntry(style);
  if (e == nullptr) return nullptr;
  // The font is looked up in the document's font cache by the entry's fontIndex.
  return PDFontCacheGetFont(static_cast<PDFontCache*>(style->finder->doc->fontCache), e->fontIndex);
}

DORRICK_API Fixed PDStyleGetFontSize(PDStyle style) {
  const WFStyleEntry* e = WfStyleEntry(style);
  return e != nullptr ? e->size : 0;
}

DORRICK_API void PDStyleGetColor(PDStyle style, PDStyleColor* color) {
  const WFStyleEntry* e = WfStyleEntry(style);
  // Leaves *color untouched when the style cannot be resolved.
  if (e == nullptr || color == nullptr) return;
  color->colorSpace = e->colorKind;
  for (int i = 0; i < 4; i++) color->values[i] = e->color[i];
}

// Gives the same count as PDWordGetNumQuads for unrotated words, and 0 for rotated ones.
int32_t WFWordRectCount(PDWordRec* w) {
  if (w->attributes & WXE_ROTATED) return 0;
  int32_t n = 1;
  for (WFQuadNode* q = w->quads; q != nullptr; q = q->next) n++;
  return n;
}

bool WFWordNthRect(PDWordRec* w, int32_t n, FixedRect* r) {
  if (w->attributes & WXE_ROTATED) return false;
  if (n == 0) {
    *r = FixedRect{w->left, w->top, w->right, w->bottom};
    return true;
  }
  for (WFQuadNode* q = w->quads; q != nullptr; q = q->next)
    if (--n == 0) {
      *r = FixedRect{q->quad.tl.h, q->quad.tl.v, q->quad.br.h, q->quad.br.v};
      return true;
    }
  return false;
}

bool WFWordNthRectUpright(PDWordRec* w, int32_t n, FixedRect* r) {
  if (!WFWordNthRect(w, n, r)) return false;
  // Vertical words swap axes. For example, left 10, right 20, top 50, bottom 40 becomes left 50,
  // right 40, bottom 10, top 20, and the left/right order follows the original left<right test.
  if (w->attributes & WXE_VERTICAL) {
    FixedRect o = *r;
    if (o.left < o.right) r->left = o.top, r->right = o.bottom;
    else r->right = o.top, r->left = o.bottom;
    r->bottom = o.left, r->top = o.right;
  }
  return true;
}

// A linear search over the half-open range [charOffset, charOffset + length) of each word. It
// returns nullptr when no word covers the offset.
PDWordRec* WFWordAtOffset(PDWordFinderRec* wf, int32_t offset) {
  for (PDWordRec* w : *wf->words)
    if (offset >= w->charOffset && offset < w->charOffset + w->length) return w;
  return nullptr;
}

DORRICK_API QKBool PDWordFilterWord(PDWord word, char* buffer, int16_t size, int16_t* outCount) {
  if (word == nullptr || buffer == nullptr || size <= 0) QKRaise(genErrBadParm);
  // n is at most size - 1, so the NUL always fits.
  int32_t n = word->length < size ? word->length : size - 1;
  const WFEntry* e = WFWordEntries(word);
  bool textual = WfTextual(word->attributes);
  int32_t first = 0;
  // Skips leading bytes until one can start the kept text. For a textual word that is a
  // letter-like type or an unmapped alphanumeric byte. For a number it is a digit, or a comma,
  // stop or hyphen right before a digit, as in ".5".
  for (; first < n; first++) {
    uint16_t t = e[first].type;
    uint8_t b = e[first].byte;
    if (textual) {
      if ((t & (0x008E | kTypeAccent)) || (t == kTypeUnmapped && WfAlnum(b))) break;
    } else {
      if ((t & kTypeDigit) || (t == kTypeUnmapped && WfDigit(b))) break;
      if ((t & (kTypeComma | kTypeStop | kTypeHyphen)) && first + 1 < n && (e[first + 1].type & kTypeDigit)) break;
    }
  }
  int32_t last = n - 1;
  // Trims trailing hyphens, punctuation not marked kTypeKeep, and unmapped bytes that fail the
  // word's test. The loop stops at first, so that byte is never trimmed.
  while (last > first) {
    uint16_t t = e[last].type;
    uint8_t b = e[last].byte;
    bool drop = (t & kTypeHyphen) || ((t & kTypePunct) && !(t & kTypeKeep)) ||
                (t == kTypeUnmapped && (textual ? !WfAlnum(b) : !WfDigit(b)));
    if (!drop) break;
    last--;
  }
  int16_t count = 0;
  // Line hyphens and unmapped non-alphanumeric bytes inside the word are dropped. The result is
  // true when anything was removed or cut off.
  for (int32_t i = first; i <= last && i < n; i++) {
    uint16_t t = e[i].type;
    if ((t & kTypeLineHyphen) || (t == kTypeUnmapped && !WfAlnum(e[i].byte))) continue;
    buffer[count++] = static_cast<char>(e[i].byte);
  }
  buffer[count] = 0;
  if (outCount != nullptr) *outCount = count;
  return count != word->length;
}

// Output never grows past the input, so a buffer of strlen(input) + 1 bytes is enough. If the
// types mark ( ) , ! as punctuation, "(hello), world!" becomes "hello world".
DORRICK_API QKBool PDWordFilterString(const uint16_t* charTypes, char* output, const char* input) {
  const uint16_t* types = charTypes != nullptr ? charTypes : WFDefaultHostTypes();
  size_t in = strlen(input);
  const uint8_t* s = reinterpret_cast<const uint8_t*>(input);
  auto punct = [&](size_t i) { return (types[s[i]] & kTypePunct) && !(types[s[i]] & (kTypeKeep | kTypeSpace)); };
  auto space = [&](size_t i) { return (types[s[i]] & kTypeSpace) != 0; };
  auto numeric = [&](size_t i) {
    return (types[s[i]] & (kTypeComma | kTypeStop | kTypeHyphen)) && i + 1 < in && (types[s[i + 1]] & kTypeDigit);
  };
  size_t out = 0;
  for (size_t i = 0; i < in;) {
    if (space(i)) {
      // Each run of spaces becomes one space, and leading and trailing spaces are trimmed at the
      // end.
      if (out > 0 && output[out - 1] != ' ') output[out++] = ' ';
      i++;
      continue;
    }
    bool wordStart = i == 0 || space(i - 1);
    // Punctuation at the start of a word is skipped up to the next space or non-punctuation byte,
    // unless it starts a number like ".5".
    if (punct(i) && wordStart && !numeric(i)) {
      while (i < in && (punct(i) || space(i)) && !(punct(i) && numeric(i))) {
        if (space(i)) break;
        i++;
      }
      continue;
    }
    // Punctuation that ends a word, with the punctuation before it back to the word's letters.
    size_t j = i;
    while (j < in && punct(j)) j++;
    if (j > i && (j == in || space(j))) {
      i = j;
      continue;
    }
    output[out++] = static_cast<char>(s[i++]);
  }
  while (out > 0 && output[out - 1] == ' ') out--;
  size_t lead = 0;
  while (lead < out && output[lead] == ' ') lead++;
  if (lead > 0) memmove(output, output + lead, out - lead), out -= lead;
  output[out] = 0;
  return out != in;
}

// Copies the input and puts a space between a run of delimiters and the next word character when a
// word came before it. With '.' as a delimiter, "end.Next" becomes "end. Next". A comma or stop
// between digits does not count, so "3.5" stays as it is. At most size - 1 bytes are written, plus
// the NUL.
DORRICK_API uint16_t PDWordSplitString(const uint16_t* charTypes, char* output, const char* input, uint16_t size) {
  const uint16_t* types = charTypes != nullptr ? charTypes : WFDefaultHostTypes();
  if (size == 0) return 0;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(input);
  size_t in = strlen(input);
  uint16_t count = 0;
  bool delimiter = false, word = false;
  for (size_t i = 0; i < in && count + 1 < size; i++) {
    uint16_t t = types[s[i]];
    if (t & kTypeSpace) {
      output[count++] = static_cast<char>(s[i]);
      delimiter = word = false;
      continue;
    }
    if ((t & kTypeDelimiter) && !(t & kTypeKeep)) {
      bool between = (t & (kTypeComma | kTypeStop)) && i > 0 && i + 1 < in && (types[s[i - 1]] & kTypeDigit) &&
                     (types[s[i + 1]] & kTypeDigit);
      output[count++] = static_cast<char>(s[i]);
      if (!between) delimiter = true;
      continue;
    }
    if (delimiter && word) {
      output[count++] = ' ';
      // The room check comes right after the inserted space, so the NUL still fits and the next
      // character is dropped.
      if (count + 1 >= size) break;
      delimiter = false;
    } else {
      word = true;
      delimiter = false;
    }
    output[count++] = static_cast<char>(s[i]);
  }
  output[count] = 0;
  return count;
}
