#pragma once
// What the word finder and pdftotext -bbox say of a page, in one form: UTF-8 words with boxes
// in points from the media box's top-left corner.

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "doclib/include/pd_page.h"
#include "doclib/include/pd_word_finder.h"
#include "testing/command_output.h"

namespace word_oracle {

struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

// Windows-1252 bytes as UTF-8.
inline std::string Utf8OfHost(const char* bytes, int n) {
  static const uint16_t k80[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
  std::string out;
  for (int i = 0; i < n; i++) {
    uint32_t c = static_cast<uint8_t>(bytes[i]);
    if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80] ? k80[c - 0x80] : '?';
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
    else
      out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F)),
          out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// pdftotext's text with its entities read and its ligature characters spelt out.
inline std::string Plain(const std::string& xml) {
  static const std::pair<const char*, const char*> kSubs[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"\xEF\xAC\x80", "ff"},
      {"\xEF\xAC\x81", "fi"}, {"\xEF\xAC\x82", "fl"}, {"\xEF\xAC\x83", "ffi"}, {"\xEF\xAC\x84", "ffl"},
      {"\xEF\xAC\x86", "st"}};
  std::string s = xml;
  for (const auto& [from, to] : kSubs)
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + strlen(to)))
      s.replace(at, strlen(from), to);
  return s;
}

// Every page's words as pdftotext -bbox gives them, by page number from 1.
inline std::map<int, std::vector<Word>> PdftotextWords(const std::string& path, int lastPage, int* status) {
  std::string out = Capture("pdftotext -bbox -l " + std::to_string(lastPage) + " " + Quote(path) + " - 2>/dev/null",
                            status);
  std::map<int, std::vector<Word>> pages;
  int page = 0;
  for (size_t at = 0; at < out.size();) {
    size_t p = out.find("<page ", at), w = out.find("<word ", at);
    if (p == std::string::npos && w == std::string::npos) break;
    if (p != std::string::npos && (w == std::string::npos || p < w)) {
      page++;
      pages[page];
      at = p + 1;
      continue;
    }
    auto field = [&](const char* name) { return std::stod(out.substr(out.find(name, w) + strlen(name))); };
    size_t open = out.find('>', w) + 1, close = out.find("</word>", open);
    pages[page].push_back({Plain(out.substr(open, close - open)), field("xMin=\""), field("yMin=\""),
                           field("xMax=\""), field("yMax=\"")});
    at = close;
  }
  return pages;
}

// The finder's words of the page in content order.
inline std::vector<Word> FinderWords(PDWordFinder wf, PDPage page, int32_t pageNum) {
  FixedRect media;
  PDPageGetMediaBox(page, &media);
  PDWord first;
  int32_t count = 0;
  PDWordFinderAcquireWordList(wf, pageNum, &first, nullptr, nullptr, &count);
  std::vector<Word> words;
  for (int32_t i = 0; i < count; i++) {
    PDWord w = PDWordFinderGetNthWord(wf, i);
    char buffer[300];
    int n = PDWordGetString(w, buffer, sizeof buffer);
    FixedQuad q;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int16_t k = 0; PDWordGetNthQuad(w, k, &q); k++)
      for (const FixedPoint& p : {q.tl, q.tr, q.bl, q.br}) {
        double x = (p.h - media.left) / 65536.0, y = (media.top - p.v) / 65536.0;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    words.push_back({Utf8OfHost(buffer, n), x0, y0, x1, y1});
  }
  PDWordFinderReleaseWordList(wf, pageNum);
  return words;
}

// Boxes agree when their left and right edges lie within the tolerance and their vertical
// middles within half the oracle's height (the two measure a line's height from different font
// data: its bounding box here, its ascent and descent there).
inline bool BoxesAgree(const Word& a, const Word& b, double tolerance) {
  double h = b.y1 - b.y0;
  return std::abs(a.x0 - b.x0) <= tolerance && std::abs(a.x1 - b.x1) <= tolerance &&
         std::abs((a.y0 + a.y1) / 2 - (b.y0 + b.y1) / 2) <= std::max(h / 2, 1.0);
}

// Whether the oracle's word is found among ours: one of our words with its text and box, or a
// run of consecutive words of one line whose texts make it and whose boxes together make its box
// (we end a word after a delimiter such as a slash or a hyphen, which pdftotext does not).
inline bool Found(const Word& want, const std::vector<Word>& ours, double tolerance, bool* exact) {
  *exact = false;
  for (size_t i = 0; i < ours.size(); i++) {
    if (want.text.compare(0, ours[i].text.size(), ours[i].text) != 0 || ours[i].text.empty()) continue;
    Word joined = ours[i];
    for (size_t k = i + 1; joined.text.size() < want.text.size() && k < ours.size(); k++) {
      joined.text += ours[k].text;
      joined.x0 = std::min(joined.x0, ours[k].x0), joined.x1 = std::max(joined.x1, ours[k].x1);
      joined.y0 = std::min(joined.y0, ours[k].y0), joined.y1 = std::max(joined.y1, ours[k].y1);
    }
    if (joined.text == want.text && BoxesAgree(joined, want, tolerance)) {
      *exact = ours[i].text == want.text;
      return true;
    }
  }
  return false;
}

}  // namespace word_oracle
