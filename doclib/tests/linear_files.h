#pragma once
// Files for the linearized save's tests and benchmark: pages under two levels of nodes.

#include <string>

#include "testing/pdf_builder.h"

namespace linear_files {

struct Shape {
  int pages;
  bool outlinesShown = false;
  std::string firstContent = "BT /F1 12 Tf 72 700 Td (first) Tj ET";
  bool linkToMissingPage = false;
  bool thumbnails = false;  // on every odd page, all of them with one colour space
  bool namedDests = false;  // two, one of them an object of its own
  bool beadWithoutThread = false;  // an article of one bead on the first page
};

// The object number of a page's thumbnail in MakeFile's files.
inline int ThumbnailOf(int page) { return 50 + page; }

// Pages under two levels of nodes that hold the MediaBox they inherit; the first page uses font
// F1 alone, every other page shares F2.
inline std::string MakeFile(const Shape& s) {
  PdfBuilder b;
  const int firstPage = 100;
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  catalog += " /Outlines 7 0 R";
  if (s.outlinesShown) catalog += " /PageMode /UseOutlines";
  if (s.beadWithoutThread) {
    catalog += " /Threads [20 0 R]";
    b.Object(20, "<< /Type /Thread /F 21 0 R /I << /Title (t) >> >>");
    b.Object(21, "<< /Type /Bead /P " + std::to_string(firstPage) + " 0 R /N 21 0 R /V 21 0 R /R [0 0 10 10] >>");
  }
  if (s.namedDests) {
    catalog += " /Names << /Dests 9 0 R >>";
    b.Object(9, "<< /Names [(one) 10 0 R (two) [" + std::to_string(firstPage) + " 0 R /Fit]] >>");
    b.Object(10, "[" + std::to_string(firstPage + 2) + " 0 R /XYZ 0 0 0]");
  }
  b.Object(1, catalog + " >>");
  const int perNode = 10;
  const int nodes = (s.pages + perNode - 1) / perNode;
  std::string kids;
  const int firstNode = firstPage + 2 * s.pages;
  for (int n = 0; n < nodes; n++) kids += std::to_string(firstNode + n) + " 0 R ";
  b.Object(2, "<< /Type /Pages /MediaBox [0 0 612 792] /Kids [" + kids + "] /Count " + std::to_string(s.pages) + " >>");
  b.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  b.Object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  b.Object(5, "<< /Type /Page /MediaBox [0 0 100 100] >>");  // in no page tree
  if (s.thumbnails) b.Object(6, "[/Indexed /DeviceRGB 1 <000000FFFFFF>]");
  {
    b.Object(7, "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>");
    b.Object(8, "<< /Title (One) /Parent 7 0 R /Dest [" + std::to_string(firstPage) + " 0 R /Fit] >>");
  }
  for (int n = 0; n < nodes; n++) {
    std::string pageKids;
    int count = 0;
    for (int p = n * perNode; p < s.pages && p < (n + 1) * perNode; p++, count++)
      pageKids += std::to_string(firstPage + 2 * p) + " 0 R ";
    b.Object(firstNode + n, "<< /Type /Pages /Parent 2 0 R /Kids [" + pageKids + "] /Count " + std::to_string(count) + " >>");
  }
  for (int p = 0; p < s.pages; p++) {
    std::string font = p == 0 ? "/F1 3 0 R" : "/F2 4 0 R";
    std::string extra = p == 0 && s.beadWithoutThread ? " /B [21 0 R]" : "";
    if (s.thumbnails && p % 2 == 1) {
      extra += " /Thumb " + std::to_string(ThumbnailOf(p)) + " 0 R";
      b.Object(ThumbnailOf(p),
               "<< /Width 1 /Height 1 /BitsPerComponent 1 /ColorSpace 6 0 R /Length 1 >>\nstream\n\x80\nendstream");
    }
    if (p == 0 && s.linkToMissingPage)
      extra +=
          " /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [5 0 R /Fit] >>"
          " << /Type /Annot /Subtype /Link /Rect [0 20 10 30] /A << /S /GoTo /D [5 0 R /XYZ 0 0 0] >> >>]";
    b.Object(firstPage + 2 * p, "<< /Type /Page /Parent " + std::to_string(firstNode + p / perNode) +
                                    " 0 R /Resources << /Font << " + font + " >> >> /Contents " +
                                    std::to_string(firstPage + 2 * p + 1) + " 0 R" + extra + " >>");
    std::string content = p == 0 ? s.firstContent : "BT /F2 12 Tf 72 700 Td (page " + std::to_string(p) + ") Tj ET";
    b.Object(firstPage + 2 * p + 1, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  b.Section("/Root 1 0 R", true);
  return b.Text();
}

}  // namespace linear_files
