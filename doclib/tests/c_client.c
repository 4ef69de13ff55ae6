/* A client written in C: it includes every published header and makes a few calls through
   libdorrick.so, so the interface stays C. Built as C99 with -pedantic -Werror. */
#include <stdio.h>
#include <string.h>

#include "dorrick_api.h"
#include "obx_copy.h"
#include "obx_crypt.h"
#include "obx_objects.h"
#include "obx_purge.h"
#include "obx_save.h"
#include "obx_stream_data.h"
#include "pd_action.h"
#include "pd_annot.h"
#include "pd_bookmark.h"
#include "pd_date.h"
#include "pd_dest.h"
#include "pd_doc.h"
#include "pd_file_spec.h"
#include "pd_font_encoding.h"
#include "pd_page.h"
#include "pd_save.h"
#include "pd_security.h"
#include "pd_thread.h"
#include "pd_thumbs.h"
#include "pd_sys_fonts.h"
#include "pd_text_xlate.h"
#include "pd_trans.h"
#include "pd_word_finder.h"
#include "pde_edit.h"
#include "qk_atoms.h"
#include "qk_configuration.h"
#include "qk_error_codes.h"
#include "qk_exceptions.h"
#include "qk_files.h"
#include "qk_fixed.h"
#include "qk_memory.h"
#include "qk_resources.h"
#include "qk_streams.h"
#include "qk_types.h"
#include "qv_notifications.h"
#include "xpk_init.h"

/* Bumped by every failed CHECK and by each section's catch branch; main exits 1 when it is
   nonzero. */
static int failures = 0;

/* Records a failure and carries on rather than stopping. The do/while(0) makes the macro a single
   statement, so it nests safely under an unbraced if/else. The message prints the file, the line
   and the condition's own text. */
#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

/* A raised code reaches the client's own frame. */
static void RaisedCodeIsCaught(void) {
  /* Volatile because it is written inside the try frame and read after QK_END_TRY. */
  volatile QKErrorCode caught = 0;
  char text[128];
  QK_TRY
    QKRaise(genErrBadParm);
  QK_CATCH
    caught = QK_ERROR_CODE;
  QK_END_TRY
  CHECK(caught == genErrBadParm);
  /* The call must hand back the same buffer it was given, holding a non-empty message. */
  CHECK(QKGetErrorString(genErrBadParm, text, (int32_t)sizeof text) == text);
  CHECK(text[0] != '\0');
}

static void AtomsComeBack(void) {
  QKAtom atom = QKAtomFromString("CClientKey");
  QKAtom found = QKAtomNone;
  CHECK(atom != QKAtomNone);
  CHECK(strcmp(QKAtomGetString(atom), "CClientKey") == 0);
  CHECK(QKAtomExistsForString("CClientKey", &found) && found == atom);
  /* found still holds atom from the line above, so this also checks that a failed lookup resets it
     to QKAtomNone. */
  CHECK(!QKAtomExistsForString("CClientNeverMade", &found) && found == QKAtomNone);
}

/* A document made in memory keeps what is put in its Info dictionary. */
static void DocumentInMemory(void) {
  /* Volatile so the catch branch sees the pointer stored inside the try; while it is still NULL,
     nothing is closed. */
  ObxDoc* volatile doc = NULL;
  QK_TRY
    QKAtom key = QKAtomFromString("CClientCount");
    ObxObj info;
    doc = ObxDocCreate(1);
    info = ObxDocGetInfoDict(doc);
    CHECK(ObxObjGetType(info) == ObxTypeDict);
    CHECK(ObxObjGetType(ObxDocGetRoot(doc)) == ObxTypeDict);
    ObxDictPut(info, key, ObxNewInteger(doc, 0, 42));
    CHECK(ObxDictKnown(info, key));
    CHECK(ObxIntegerValue(ObxDictGet(info, key)) == 42);
    /* 3 times one half, in fixed point, is 3*fixedOne/2, which is 1.5; it must survive a round
       trip through a fixed object. */
    CHECK(ObxFixedValue(ObxNewFixed(doc, 0, FixedMul(3 * fixedOne, fixedOne / 2))) == 3 * fixedOne / 2);
    ObxDocClose(doc);
  QK_CATCH
    fprintf(stderr, "the document raised %ld\n", (long)QK_ERROR_CODE);
    ++failures;
    if (doc) ObxDocClose(doc);
  QK_END_TRY
}

/* RC4 twice under one key gives the bytes back; a document gains security from "Standard"
   only when a handler registered that name. */
static void Ciphers(void) {
  PDDoc volatile doc = NULL;
  QK_TRY
    const uint8_t key[5] = {1, 2, 3, 4, 5};
    /* "plain" plus its terminating NUL fills all six bytes, and both calls work in place on that
       one buffer. */
    uint8_t bytes[6] = "plain";
    ObxEncryptData(bytes, 6, bytes, key, 5);
    CHECK(memcmp(bytes, "plain", 6) != 0);
    ObxDecryptData(bytes, 6, bytes, key, 5);
    CHECK(memcmp(bytes, "plain", 6) == 0);
    doc = PDDocCreate();
    /* No crypt handler has been named, so the handler is QKAtomNone and there is no security data. */
    CHECK(PDDocGetNewCryptHandler(doc) == QKAtomNone);
    CHECK(PDDocGetSecurityData(doc) == NULL);
    PDDocClose(doc);
  QK_CATCH
    fprintf(stderr, "the ciphers raised %ld\n", (long)QK_ERROR_CODE);
    ++failures;
    if (doc) PDDocClose(doc);
  QK_END_TRY
}

/* A created document has its catalog and page tree and no pages. */
static void CreatedDocument(void) {
  PDDoc volatile doc = NULL;
  QK_TRY
    doc = PDDocCreate();
    CHECK(PDDocGetNumPages(doc) == 0);
    /* The catalog is not a page, so asking for its page number gives -1. */
    CHECK(PDPageNumFromObxObj(PDDocGetCatalog(doc)) == -1);
    CHECK(ObxObjGetType(PDDocGetCatalog(doc)) == ObxTypeDict);
    /* A freshly created document needs a full save until it has been saved once. */
    CHECK((PDDocGetFlags(doc) & PDDocRequiresFullSave) != 0);
    CHECK(PDDocGetNumThreads(doc) == 0);
    /* Saved onto its temporary file, it no longer needs a full save. */
    PDDocSave(doc, 0, NULL, NULL, NULL, NULL);
    CHECK((PDDocGetFlags(doc) & PDDocRequiresFullSave) == 0);
    PDDocClose(doc);
  QK_CATCH
    fprintf(stderr, "the created document raised %ld\n", (long)QK_ERROR_CODE);
    ++failures;
    if (doc) PDDocClose(doc);
  QK_END_TRY
}

/* An outline item and a date string, made through the calls of the document layer. */
static void OutlineAndDate(void) {
  PDDoc volatile doc = NULL;
  PDDateTime date = {1997, 3, 5, 8, 30, 0, 0, 4, 0};
  PDDateTime back;
  char text[32];
  PDDateToString(&date, text, (int32_t)sizeof text);
  CHECK(strcmp(text, "D:19970305083000") == 0);
  CHECK(PDDateFromString(text, &back) && back.minute == 30 && back.parseMark == -48);
  QK_TRY
    PDBookmark root, item;
    char title[16];
    doc = PDDocCreate();
    root = PDDocGetBookmarkRoot(doc);
    item = PDBookmarkAddNewChild(root, "Chapter");
    /* The title "Chapter" has 7 characters; the call returns that length and copies it into the
       16-byte buffer. */
    CHECK(PDBookmarkGetTitle(item, title, (int32_t)sizeof title) == 7 && strcmp(title, "Chapter") == 0);
    CHECK(PDBookmarkEqual(PDBookmarkGetParent(item), root));
    /* The root now counts exactly the one child added above. */
    CHECK(PDBookmarkGetCount(root) == 1);
    CHECK(PDActionGetSubtype(PDActionNew(doc, QKAtomFromString("GoTo"))) == QKAtomFromString("GoTo"));
    PDDocClose(doc);
  QK_CATCH
    fprintf(stderr, "the outline raised %ld\n", (long)QK_ERROR_CODE);
    ++failures;
    if (doc) PDDocClose(doc);
  QK_END_TRY
}

int main(void) {
  XPKInitRecord record;
  memset(&record, 0, sizeof record);
  record.size = (int32_t)sizeof record;
  /* A nonzero result means the library did not start, so no check runs. */
  if (XPKInit(&record) != 0) {
    fprintf(stderr, "the library did not start\n");
    return 1;
  }
  CHECK(XPKGetInitCount() == 1);
  /* Editing reports 1 while the library is started; after XPKTerm the same query must give -1. */
  CHECK(QKGetConfiguration(QKConfigCanEdit) == 1);
  RaisedCodeIsCaught();
  AtomsComeBack();
  DocumentInMemory();
  CreatedDocument();
  OutlineAndDate();
  Ciphers();
  CHECK(XPKTerm() == 0);
  CHECK(QKGetConfiguration(QKConfigCanEdit) == -1);
  /* The exit status is 0 only when no CHECK and no catch branch counted a failure. */
  if (failures == 0) printf("The C client ran through the library.\n");
  return failures == 0 ? 0 : 1;
}
