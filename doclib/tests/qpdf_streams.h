#pragma once
// qpdf as the judge of stream data and saved files, over the sample files.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "doclib/tests/qpdf_oracle.h"

using qpdf_oracle::HaveQpdf;

inline std::string Base64Decode(const std::string& in) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : in) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+' ? 62
            : c == '/' ? 63
            : -1;
    if (v < 0) continue;
    bits = bits << 6 | v;
    if ((count += 6) >= 8) {
      count -= 8;
      out.push_back(static_cast<char>(bits >> count & 0xFF));
    }
  }
  return out;
}

// Object number to stream data as qpdf decodes it at its specialized level (every filter but
// the lossy image codecs), for every stream of the file.
inline std::map<int, std::string> QpdfStreams(const std::string& file) {
  std::string json = Capture("qpdf --json --json-key=qpdf --json-stream-data=inline --decode-level=specialized " +
                             Quote(file) + " 2>/dev/null");
  std::map<int, std::string> streams;
  for (size_t at = json.find("\"obj:"); at != std::string::npos;) {
    int number = atoi(json.c_str() + at + 5);
    size_t next = json.find("\"obj:", at + 5);
    size_t data = json.find("\"data\": \"", at);
    size_t stream = json.find("\"stream\": {", at);
    if (stream < next && data < next) {
      size_t start = data + 9;
      streams[number] = Base64Decode(json.substr(start, json.find('"', start) - start));
    }
    at = next;
  }
  return streams;
}

inline std::string QpdfFilteredStream(const std::string& file, int number) {
  return Capture("qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data " + Quote(file) +
                 " 2>/dev/null");
}
