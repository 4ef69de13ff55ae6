#pragma once
// qpdf as the judge of what the library reads and writes, and the sample files it judges on.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The command's standard output; *status gets its exit code.
inline std::string Capture(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline bool HaveQpdf() {
  int status = -1;
  Capture("qpdf --version 2>/dev/null", &status);
  return status == 0;
}

// The sample files, found beside the repository (tests run from its root).
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  for (const char* dir : {"../shared/corpus/pdf-sample-files", "../../shared/corpus/pdf-sample-files"}) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
      if (e.path().extension() == ".pdf") files.push_back(e.path().string());
    break;
  }
  std::sort(files.begin(), files.end());
  return files;
}

#define REQUIRE_QPDF_AND_CORPUS(files)                                                    \
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed (see scripts/setup)";           \
  if ((files).empty()) GTEST_SKIP() << "the sample files ../shared/corpus are not present"

// A copy of the file with a classic cross-reference table and every object at top level;
// false when qpdf cannot read the file (an encrypted one, say).
inline bool QpdfClassic(const std::string& in, const std::string& out) {
  int status = -1;
  Capture("qpdf --object-streams=disable --decode-level=none " + Quote(in) + " " + Quote(out) + " 2>/dev/null",
          &status);
  return (status == 0 || status == 3) && std::filesystem::exists(out);
}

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

// Object number to stream data as qpdf decodes it (its specialized level: the filters that
// are not lossy image codecs), for every stream of the file.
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
