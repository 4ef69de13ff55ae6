// Runs the input as a page's content stream through the word finder, and selects and reads the
// page's text: a damaged stream ends in a clean error, never a crash, a hang or a leak.

#include <stdio.h>
#include <unistd.h>

#include <string>

#include "doclib/support/io/file_system.h"
#include "pd_doc.h"
#include "pd_page.h"
#include "pd_word_finder.h"
#include "qk_exceptions.h"
#include "testing/fuzz_entry.h"
#include "testing/pdf_builder.h"
#include "xpk_init.h"

namespace word_finder_fuzz {

// The input as the content of a one-page file with a simple and a composite font.
std::string PageFile(const uint8_t* data, size_t size) {
  // Objects 1 to 3 form the catalog, the page tree and a 300 by 300 page. Object 4 holds the
  // input. Objects 5 to 7 are a Type1 font with a Differences encoding and a Type0 font with
  // Identity-H over a CIDFontType2 descendant.
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /Font << "
              "/F1 5 0 R /F2 6 0 R >> >> >>");
  // /Length is the exact size of the input, so the stream's bounds match the bytes however damaged
  // they are.
  b.Object(4, "<< /Length " + std::to_string(size) + " >>\nstream\n" +
                  std::string(reinterpret_cast<const char*>(data), size) + "\nendstream");
  b.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Differences [1 /fi /space] >> >>");
  b.Object(6, "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H /DescendantFonts [7 0 R] >>");
  b.Object(7, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /X /CIDSystemInfo << /Registry (Adobe) /Ordering "
              "(Identity) /Supplement 0 >> /DW 500 >>");
  b.Section("/Root 1 0 R", true);
  return b.Text();
}

// Adds each text run's length to the int32_t that data points to, and returns true so enumeration
// goes on.
QKBool Count(void* data, PDFont, Fixed, const PDStyleColor*, const char*, int32_t length) {
  *static_cast<int32_t*>(data) += length;
  return true;
}

void ReadPage(PDDoc doc) {
  PDWordFinder wf = PDDocGetWordFinder(doc, 0);
  PDWord first, *xy = nullptr, *content = nullptr;
  int32_t count = 0;
  PDWordFinderAcquireWordList(wf, 0, &first, &xy, &content, &count);
  char text[64];
  for (int32_t i = 0; i < count; i++) PDWordGetString(PDWordFinderGetNthWord(wf, i), text, sizeof text);
  PDWordFinderReleaseWordList(wf, 0);
  // The rectangle covers the whole 300 by 300 MediaBox, so the selection takes all text on the
  // page.
  FixedRect all{0, 300 * fixedOne, 300 * fixedOne, 0};
  PDTextSelect s = PDDocCreateTextSelect(doc, 0, &all);
  int32_t length = 0;
  // If enumeration raises, the selection is destroyed before the error goes on, so it is not
  // leaked.
  QK_TRY
    PDTextSelectEnumText(s, Count, &length);
  QK_CATCH
    PDTextSelectDestroy(s);
    QK_RERAISE();
  QK_END_TRY
  PDTextSelectDestroy(s);
}

int FuzzOne(const uint8_t* data, size_t size) {
  // Inputs over 65536 bytes are skipped.
  if (size > (1 << 16)) return 0;
  // mkstemp replaces the XXXXXX in place with a unique name and opens the file.
  char path[] = "/tmp/word-finder-fuzz-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  std::string file = PageFile(data, size);
  bool written = write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
  close(fd);
  // The library is started and stopped around each input, so no state carries over from one input
  // to the next.
  XPKInitRecord record{static_cast<int32_t>(sizeof(XPKInitRecord)), 0, nullptr, nullptr, 0, nullptr};
  if (written && XPKInit(&record) == 0) {
    // doc is assigned inside a QK_TRY frame and read after it, hence volatile.
    PDDoc volatile doc = nullptr;
    QK_TRY
      QKPathName p = QKPathFromPlatformPath(path);
      // The inner frame swallows errors from opening, so the path name is still released.
      QK_TRY
        doc = PDDocOpen(p, nullptr, nullptr, 1);
      QK_CATCH
      QK_END_TRY
      QKFileSysReleasePathName(nullptr, p);
      if (doc != nullptr) ReadPage(doc);
    // An empty catch: any error raised while reading ends the run without failing it.
    QK_CATCH
    QK_END_TRY
    if (doc != nullptr) PDDocClose(doc);
    XPKTerm();
  }
  // The temporary file is removed in every case, even when it could not be written or the library
  // did not start.
  unlink(path);
  return 0;
}

FUZZ_ENTRY("word_finder", FuzzCorpus::kNone);

}  // namespace word_finder_fuzz
