// Opening a document and walking every page's boxes, rotation and resources, beside libqpdf's
// walk of the same file through QPDFPageDocumentHelper, with the page cache's memory counted.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/pages/page_record.h"
#include "doclib/support/core/array.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/tests/counted_memory.h"
#include "pd_page.h"
#include "qk_atoms.h"
#include "testing/pdf_builder.h"
#include "testing/scratch_folder.h"

using counted_memory::gHeld;
using counted_memory::gPeak;
using counted_memory::Library;

namespace {

// A page tree of ten kids a node, as writers make them. The root holds the media box and the
// resources; every fifth page has resources of its own, every seventh is turned, every third
// has a crop box.
class TreeWriter {
 public:
  explicit TreeWriter(int pages) : pages_(pages) {}
  std::string Write(const std::string& path) {
    b_.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b_.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    b_.Object(4, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 0 >>\nstream\n\nendstream");
    next_ = 5;
    int first = 0;
    Node(2, 0, first, pages_, "/MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> /ProcSet [/PDF /Text] >>");
    b_.Section("/Root 1 0 R", true);
    ScratchFolder::Put(path, b_.Text());
    return path;
  }

 private:
  // Writes the node holding pages [first, first + count) and its subtree.
  void Node(int number, int parent, int& first, int count, const std::string& extra) {
    int span = 1;
    while (span * 10 < count) span *= 10;
    std::string kids;
    std::vector<std::pair<int, int>> children;  // object number, page count
    for (int left = count; left > 0; left -= span) {
      int n = next_++;
      kids += std::to_string(n) + " 0 R ";
      children.emplace_back(n, left < span ? left : span);
    }
    std::string body = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " " + extra;
    if (parent) body += " /Parent " + std::to_string(parent) + " 0 R";
    b_.Object(number, body + " >>");
    for (auto [n, held] : children) {
      if (span > 1) {
        Node(n, number, first, held, "");
        continue;
      }
      int i = first++;
      std::string page = "<< /Type /Page /Parent " + std::to_string(number) + " 0 R";
      if (i % 3 == 0) page += " /CropBox [18 18 594 774]";
      if (i % 7 == 0) page += " /Rotate 90";
      if (i % 5 == 0) page += " /Resources << /Font << /F1 3 0 R >> /XObject << /X1 4 0 R >> >>";
      b_.Object(n, page + " >>");
    }
  }
  int pages_;
  int next_ = 0;
  PdfBuilder b_;
};

const std::string& FileOf(int pages) {
  static ScratchFolder scratch;
  static std::map<int, std::string> paths;
  std::string& path = paths[pages];
  if (path.empty()) path = TreeWriter(pages).Write(scratch.Path("pages" + std::to_string(pages) + ".pdf"));
  return path;
}

// Opens the file, reads every page's media box, crop box, rotation and its font resource, and
// closes it again. Reported: the page cache's records at the end and their bytes, the most
// library memory held during the walk, and the object layer's budget for one document.
void BM_DorrickPageWalk(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string& path = FileOf(pages);
  Library library;
  int64_t fonts = 0;
  size_t records = 0;
  for (auto _ : state) {
    gPeak = gHeld;
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = PDDocOpen(p, nullptr, nullptr, 0);
    QKFileSysReleasePathName(nullptr, p);
    fonts = 0;
    int32_t count = PDDocGetNumPages(doc);
    for (int32_t i = 0; i < count; i++) {
      PDPage page = PDDocAcquirePage(doc, i);
      FixedRect media, crop;
      PDPageGetMediaBox(page, &media);
      PDPageGetCropBox(page, &crop);
      int32_t rotate = PDPageGetRotate(page);
      ObxObj resources = PDPageGetObxResources(page);
      ObxObj font = ObxDictGet(ObxDictGet(resources, kQKAtomFont), QKAtomFromString("F1"));
      fonts += ObxObjGetType(font) == ObxTypeDict;
      benchmark::DoNotOptimize(media.right + crop.top + rotate);
      PDPageRelease(page);
    }
    records = doc->pageCache->count;
    PDDocClose(doc);
  }
  state.counters["pagesWithFont"] = static_cast<double>(fonts);
  state.counters["cachedRecords"] = static_cast<double>(records);
  state.counters["pageCacheBytes"] = static_cast<double>(records * sizeof(PDPageRec));
  state.counters["peakLibraryBytes"] = static_cast<double>(gPeak);
  state.counters["documentBudgetBytes"] = static_cast<double>(gObx->budget);
}
BENCHMARK(BM_DorrickPageWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same walk through libqpdf: its pages, their inherited boxes, rotation and resources.
void BM_QpdfPageWalk(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  const std::string& path = FileOf(pages);
  int64_t fonts = 0;
  for (auto _ : state) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    fonts = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QPDFObjectHandle::Rectangle media = page.getMediaBox(false).getArrayAsRectangle();
      QPDFObjectHandle::Rectangle crop = page.getCropBox(false).getArrayAsRectangle();
      QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
      int rotation = rotate.isInteger() ? rotate.getIntValueAsInt() : 0;
      QPDFObjectHandle resources = page.getAttribute("/Resources", false);
      fonts += resources.isDictionary() && resources.getKey("/Font").getKey("/F1").isDictionary();
      benchmark::DoNotOptimize(media.urx + crop.ury + rotation);
    }
  }
  state.counters["pagesWithFont"] = static_cast<double>(fonts);
}
BENCHMARK(BM_QpdfPageWalk)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
