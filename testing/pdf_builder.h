#pragma once
// Writes small portable-document files with classic cross-reference tables, and damages them.

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

class PdfBuilder {
 public:
  // Offsets in the file count from the header, wherever it begins.
  explicit PdfBuilder(std::string header = "%PDF-1.4\n")
      : text_(std::move(header)), base_(text_.find("%PDF") == std::string::npos ? 0 : text_.find("%PDF")) {}

  // Adds object `number` (generation 0) with the body; returns its offset.
  size_t Object(int number, const std::string& body) {
    size_t at = text_.size() - base_;
    offsets_[number] = at;
    text_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    return at;
  }

  // Ends a section naming the objects added since the last one (all of them in one subsection
  // per run of numbers); returns the section's offset.
  size_t Section(const std::string& trailerExtra, bool withObjectZero) {
    size_t at = text_.size() - base_;
    text_ += "xref\n";
    std::map<int, size_t> named = pending();
    if (withObjectZero) named[0] = 0;
    for (auto it = named.begin(); it != named.end();) {
      auto end = it;
      int count = 0;
      while (end != named.end() && end->first == it->first + count) ++end, ++count;
      text_ += std::to_string(it->first) + " " + std::to_string(count) + "\n";
      for (; it != end; ++it) text_ += it->first == 0 ? "0000000000 65535 f\r\n" : Line(it->second);
    }
    text_ += "trailer\n<< /Size " + std::to_string(maxNumber() + 1) + " " + trailerExtra + " >>\nstartxref\n" +
             std::to_string(at) + "\n%%EOF\n";
    written_ = offsets_;
    return at;
  }

  std::string& Text() { return text_; }
  size_t OffsetOf(int number) const { return offsets_.at(number); }

  static std::string Line(size_t offset) {
    char line[32];
    snprintf(line, sizeof line, "%010zu 00000 n\r\n", offset);
    return line;
  }

 private:
  std::map<int, size_t> pending() const {
    std::map<int, size_t> p;
    for (auto& [n, off] : offsets_)
      if (!written_.count(n) || written_.at(n) != off) p[n] = off;
    return p;
  }
  int maxNumber() const { return offsets_.empty() ? 0 : offsets_.rbegin()->first; }
  std::string text_;
  size_t base_;
  std::map<int, size_t> offsets_;
  std::map<int, size_t> written_;
};

// A document of a catalog, a page tree of two pages, and objects of every kind.
inline PdfBuilder SampleDocument(std::string header = "%PDF-1.4\n") {
  PdfBuilder b(std::move(header));
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792.5] /Contents 5 0 R >>");
  b.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.Object(5, "<< /Length 12 >>\nstream\nBT (x) Tj ET\nendstream");
  b.Object(6, "[1 -2 3.25 true false null /N#20ame (lit\\)eral) <48656c6c6f> << /In [ ] >>]");
  b.Object(7, "42");
  b.Object(8, "(a string object)");
  b.Object(9, "<< /Length 3 >>\nstream\nxyzendstream");  // data without a line end before endstream
  return b;
}
