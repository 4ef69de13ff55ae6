#pragma once
// The fonts of real files for the font layer's oracle tests: the corpus PDFs, Debian's
// documentation PDFs and a generated file of the kind they lack, with what pdffonts lists of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "doclib/document/documents/font_cache.h"
#include "doclib/fonts/records/pd_font.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/tests/document_files.h"
#include "qk_atoms.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/pdf_builder.h"

namespace real_fonts {

struct Listed {
  std::string name, type, embedded;
  uint32_t number;
};

// pdffonts' rows: the columns are as wide as the dashes under their heads.
inline std::vector<Listed> PdffontsOf(const std::string& path, int* status) {
  std::istringstream out(Capture("pdffonts " + Quote(path) + " 2>/dev/null", status));
  std::vector<Listed> rows;
  std::string line, dashes;
  std::getline(out, line);
  std::getline(out, dashes);
  std::vector<std::pair<size_t, size_t>> columns;
  for (size_t at = 0; at < dashes.size();) {
    size_t end = dashes.find(' ', at);
    if (end == std::string::npos) end = dashes.size();
    columns.push_back({at, end - at});
    at = end + 1;
  }
  auto field = [&](const std::string& l, size_t i) {
    std::string f = columns[i].first < l.size() ? l.substr(columns[i].first, columns[i].second) : "";
    while (!f.empty() && f.back() == ' ') f.pop_back();
    while (!f.empty() && f.front() == ' ') f.erase(f.begin());
    return f;
  };
  while (std::getline(out, line)) {
    if (columns.size() < 7) break;
    rows.push_back({field(line, 0), field(line, 1), field(line, 3), uint32_t(std::stoul(field(line, 6)))});
  }
  return rows;
}

// Debian's documentation PDFs beside the corpus: simple, Type 1, TrueType and composite fonts
// of several producers.
inline std::vector<std::string> DebianPdfs(const std::string& folder) {
  std::vector<std::string> files = {"/usr/share/doc/libtasn1-doc/libtasn1.pdf",
                                    "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"};
  for (const char* packed : {"/usr/share/doc/groff-base/examples/mom/sample_docs.pdf.gz",
                             "/usr/share/doc/groff-base/pdf/automake.pdf.gz", "/usr/share/doc/bzip2/manual.pdf.gz"}) {
    std::string out = folder + "/" + std::filesystem::path(packed).stem().string();
    int status = 0;
    Capture("zcat " + Quote(packed) + " > " + Quote(out), &status);
    EXPECT_EQ(status, 0) << packed;
    files.push_back(out);
  }
  return files;
}

// A composite font of a CJK collection that is not embedded, which the corpus lacks.
inline std::string CidType0File() {
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R /F2 8 0 R >> >> "
              "/Contents 4 0 R >>");
  std::string content = "BT /F1 12 Tf 10 100 Td <30423044> Tj /F2 12 Tf (Hi) Tj ET";
  b.Object(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  b.Object(5, "<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /UniJIS-UCS2-H "
              "/DescendantFonts [6 0 R] >>");
  b.Object(6, "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo << /Registry (Adobe) "
              "/Ordering (Japan1) /Supplement 4 >> /FontDescriptor 7 0 R /DW 1000 >>");
  b.Object(7, "<< /Type /FontDescriptor /FontName /KozMinPro-Regular /Flags 4 /FontBBox [-195 -272 1110 1075] "
              "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 740 /StemV 80 >>");
  b.Object(8, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  b.Section("/Root 1 0 R", true);
  return b.Text();
}

class RealFonts : public DocumentFiles {
 protected:
  PDFontCache* TableOf(PDDoc doc) { return static_cast<PDFontCache*>(doc->fontCache); }
  // The file as the library opens it: files with cross-reference streams through a copy that
  // qpdf writes with a classic table, which the library reads. Null for a file it cannot open.
  PDDoc OpenReadable(std::string* path) {
    for (int attempt = 0; attempt < 2; attempt++) {
      QKPathName p = QKPathFromPlatformPath(path->c_str());
      PDDoc doc = nullptr;
      QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(p, nullptr, nullptr, 1); });
      QKFileSysReleasePathName(nullptr, p);
      if (code == 0 || attempt == 1 || code != obxErrXrefStreams) return doc;
      std::string classic = folder_ + "/classic-" + std::to_string(copies_++) + ".pdf";
      int status = 0;
      Capture("qpdf --object-streams=disable " + Quote(*path) + " " + Quote(classic), &status);
      if (status != 0 && status != 3) return nullptr;
      *path = classic;
    }
    return nullptr;
  }
  // Calls check(path, doc, row, font or null, the code building it raised) for every font that
  // pdffonts lists in every file; the files pdffonts cannot read (a password) are left out.
  template <class Check>
  void ForEachFont(Check&& check) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusPath("pdf-sample-files")))
      if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    for (const std::string& file : DebianPdfs(folder_)) files.push_back(file);
    files.push_back(Put("cid-type0.pdf", CidType0File()));
    for (std::string path : files) {
      PDDoc doc = OpenReadable(&path);
      if (doc == nullptr) continue;
      int status = 0;
      std::vector<Listed> rows = PdffontsOf(path, &status);
      if (status == 0) {
        for (const Listed& row : rows) {
          ObxObj dict = ObxDocGetIndirect(PDDocGetObxDoc(doc), row.number);
          PDFont font = nullptr;
          QKErrorCode code = CodeRaisedBy([&] {
            font = PDFontCacheGetFont(TableOf(doc), PDFontFromObxObj(TableOf(doc), dict, nullptr));
          });
          check(path, doc, row, font, code);
        }
      }
      PDDocClose(doc);
    }
  }
  // Opens, as doc_, a file of one empty page and the objects by number.
  void OpenWithObjects(const std::string& name, const std::map<int, std::string>& objects) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    for (const auto& [number, body] : objects) b.Object(number, body);
    b.Section("/Root 1 0 R", true);
    doc_ = Open(Put(name, b.Text()));
    ASSERT_NE(doc_, nullptr);
  }
  void TearDown() override {
    if (doc_ != nullptr) PDDocClose(doc_);
    DocumentFiles::TearDown();
  }
  int copies_ = 0;
  PDDoc doc_ = nullptr;
};

}  // namespace real_fonts
