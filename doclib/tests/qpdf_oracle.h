/*
 * Runs qpdf commands to rewrite corpus files with classic cross-reference tables, to test for
 * encryption, to count pages and to dump every object as JSON, which JsonReader parses into a Json
 * tree. Comparer walks a library value beside its Json report, recursing through arrays and
 * dictionaries. It records each mismatch under a path string in the caller's errors vector, and
 * hands each reported reference to a callback instead of following it.
 */
#pragma once
// qpdf as the oracle of the object layer: it makes classic cross-reference files of the corpus
// and reports every object as JSON, which the tests compare with what the library reads.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "obx_objects.h"
#include "qk_atoms.h"
#include "testing/command_output.h"
#include "testing/corpus.h"

namespace qpdf_oracle {

// A JSON value; numbers keep their text.
struct Json {
  // kind decides which field holds the value: boolean for Bool, text for Number and String, items
  // for Array, and members for Object.
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  std::string text;
  std::vector<Json> items;
  struct Member;
  std::vector<Member> members;
  const Json* Get(const std::string& key) const;
};

// A member holds a whole Json, so it is declared once Json is complete: a std::pair<std::string,
// Json> inside Json does not build with clang.
struct Json::Member {
  std::string first;
  Json second;
};

// Searches linearly and returns the first member with the key. Returns null when none matches,
// which is always the case for a value that is not an object.
inline const Json* Json::Get(const std::string& key) const {
  for (const auto& m : members)
    if (m.first == key) return &m.second;
  return nullptr;
}

class JsonReader {
 public:
  // Keeps a reference to the text, so the text must outlive the reader.
  explicit JsonReader(const std::string& text) : s_(text) {}
  // Succeeds only when one whole value was parsed and nothing but whitespace follows it.
  bool Read(Json& out) {
    bool ok = Value(out);
    Space();
    return ok && i_ == s_.size();
  }

 private:
  void Space() {
    while (i_ < s_.size() && strchr(" \t\r\n", s_[i_])) i_++;
  }
  // Encodes a code point as one to four UTF-8 bytes; for example, 0xE9 gives 0xC3 0xA9.
  static void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  bool Hex4(uint32_t& v) {
    if (i_ + 4 > s_.size()) return false;
    v = static_cast<uint32_t>(strtoul(s_.substr(i_, 4).c_str(), nullptr, 16));
    i_ += 4;
    return true;
  }
  bool Str(std::string& out) {
    // Expects the opening quote at the cursor and leaves the cursor past the closing quote.
    // Returns false if the text ends first.
    if (s_[i_] != '"') return false;
    i_++;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            uint32_t low;
            if (!Hex4(low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(out, cp);
          break;
        }
        // Any other escaped character is kept as itself, which covers the escaped quote, the
        // backslash and the slash.
        default: out += e;
      }
    }
    if (i_ >= s_.size()) return false;
    i_++;
    return true;
  }
  bool Value(Json& out) {
    // Chooses the kind from the first non-space character; objects and arrays call Value again for
    // each element.
    Space();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') {
      out.kind = Json::Object;
      i_++;
      Space();
      if (s_[i_] == '}') return ++i_, true;
      for (;;) {
        Space();
        std::string key;
        if (!Str(key)) return false;
        Space();
        if (s_[i_++] != ':') return false;
        Json v;
        if (!Value(v)) return false;
        out.members.push_back({std::move(key), std::move(v)});
        Space();
        if (s_[i_] == ',') {
          i_++;
          continue;
        }
        // After a member, the only characters accepted are a comma or the closing brace; items in
        // an array follow the same rule.
        return s_[i_++] == '}';
      }
    }
    if (c == '[') {
      out.kind = Json::Array;
      i_++;
      Space();
      if (s_[i_] == ']') return ++i_, true;
      for (;;) {
        Json v;
        if (!Value(v)) return false;
        out.items.push_back(std::move(v));
        Space();
        if (s_[i_] == ',') {
          i_++;
          continue;
        }
        return s_[i_++] == ']';
      }
    }
    if (c == '"') {
      out.kind = Json::String;
      return Str(out.text);
    }
    for (const char* word : {"true", "false", "null"})
      if (s_.compare(i_, strlen(word), word) == 0) {
        i_ += strlen(word);
        // The first letter tells the three words apart: n gives Null, while t and f give Bool,
        // with boolean set only for t.
        out.kind = word[0] == 'n' ? Json::Null : Json::Bool;
        out.boolean = word[0] == 't';
        return true;
      }
    // Anything else is read as a number. The run of sign, digit, point and exponent characters is
    // kept as unchecked text, and the value fails when the run is empty.
    size_t start = i_;
    while (i_ < s_.size() && strchr("+-0123456789.eE", s_[i_])) i_++;
    out.kind = Json::Number;
    out.text = s_.substr(start, i_ - start);
    return i_ > start;
  }
  const std::string& s_;
  size_t i_ = 0;
};

inline bool HaveQpdf() { return system("qpdf --version > /dev/null 2>&1") == 0; }

// In a test body. scripts/setup installs qpdf, so without it the test fails; only an absent
// corpus skips it.
#define ASSERT_QPDF() ASSERT_TRUE(qpdf_oracle::HaveQpdf()) << "qpdf is not installed (scripts/setup installs it)"
// qpdf is asserted before the corpus check, so a missing qpdf fails the test even where the corpus
// is absent.
#define REQUIRE_QPDF_AND_SAMPLES(files) \
  ASSERT_QPDF();                        \
  SKIP_WITHOUT_CORPUS();                \
  ASSERT_FALSE((files).empty()) << "no PDF files in " << CorpusPath("pdf-sample-files")

// The corpus's PDFs, none when the corpus is absent.
inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  std::filesystem::path root = CorpusPath("pdf-sample-files");
  std::error_code ec;
  // The error_code overloads keep an absent or unreadable tree from throwing; an absent root
  // yields an empty list.
  if (!std::filesystem::is_directory(root, ec)) return files;
  for (auto& e : std::filesystem::recursive_directory_iterator(root, ec))
    if (e.path().extension() == ".pdf") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Rewrites the file with classic cross-reference tables; false when qpdf refuses it (it needs
// a password, for one).
inline bool MakeClassic(const std::string& in, const std::string& out) {
  int status;
  // Object streams are disabled and streams are left encoded. Exit status 3, which qpdf uses for
  // success with warnings, is accepted as long as the output file exists.
  Capture("qpdf --object-streams=disable --decode-level=none " + Quote(in) + " " + Quote(out) + " 2>&1", &status);
  return (status == 0 || status == 3) && std::filesystem::exists(out);
}

inline bool IsEncrypted(const std::string& path) {
  int status;
  // qpdf --is-encrypted exits with 0 only for an encrypted file.
  Capture("qpdf --is-encrypted " + Quote(path), &status);
  return status == 0;
}

// The "qpdf" part of qpdf's JSON: object key "obj:N G R" (and "trailer") to its entry.
inline bool ReadObjects(const std::string& path, Json& objects) {
  // Stream data is left out of the JSON. The second item of the "qpdf" array maps object keys to
  // entries, so text that does not parse, or an array with fewer than two items, gives false.
  std::string text = Capture("qpdf --json --json-key=qpdf --json-stream-data=none " + Quote(path) + " 2>/dev/null");
  Json all;
  if (!JsonReader(text).Read(all)) return false;
  const Json* q = all.Get("qpdf");
  if (q == nullptr || q->items.size() < 2) return false;
  objects = q->items[1];
  return true;
}

inline int PageCount(const std::string& path) {
  return atoi(Capture("qpdf --show-npages " + Quote(path) + " 2>/dev/null").c_str());
}

inline std::string Utf16ToUtf8(const uint8_t* b, int32_t n) {
  std::string out;
  // Reads big-endian pairs and drops an odd last byte. A high surrogate is joined with the next
  // pair when four bytes remain.
  for (int32_t i = 0; i + 1 < n; i += 2) {
    uint32_t cp = b[i] << 8 | b[i + 1];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < n) {
      uint32_t low = b[i + 2] << 8 | b[i + 3];
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    std::string one;
    if (cp < 0x80) one = static_cast<char>(cp);
    else if (cp < 0x800) one = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000)
      one = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))};
    else
      one = {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
             static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out += one;
  }
  return out;
}

// Whether the bytes, read as a text string, give the text qpdf reports. Bytes of
// PDFDocEncoding's own block (0x18-0x1F, 0x80-0x9F) are not mapped here and accepted.
inline bool TextMatches(const uint8_t* b, int32_t n, const std::string& text) {
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Utf16ToUtf8(b + 2, n - 2) == text;
  std::string out;
  for (int32_t i = 0; i < n; i++) {
    // As soon as a byte from the unmapped ranges appears, the function returns true without
    // comparing the rest. Any other byte at or above 0x80 is taken as the same code point in
    // UTF-8, so 0xE9 becomes 0xC3 0xA9.
    if ((b[i] >= 0x18 && b[i] <= 0x1F) || (b[i] >= 0x80 && b[i] <= 0xA0)) return true;
    if (b[i] < 0x80) out += static_cast<char>(b[i]);
    else out += {static_cast<char>(0xC0 | b[i] >> 6), static_cast<char>(0x80 | (b[i] & 0x3F))};
  }
  return out == text;
}

inline std::string DecodeName(const std::string& name) {
  std::string out;
  // Skips the leading slash and turns each #xx into its byte, so "/A#20B" gives "A B".
  for (size_t i = 1; i < name.size(); i++) {
    if (name[i] == '#' && i + 2 < name.size() + 0 && isxdigit(name[i + 1]) && isxdigit(name[i + 2])) {
      out += static_cast<char>(strtol(name.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// Compares one value with qpdf's report of it; mismatches go to `errors` with their path.
// A reference in the report ("N G R") is handed to `onReference`.
class Comparer {
 public:
  using ReferenceCheck = std::function<void(ObxObj value, int number, int generation, const std::string& path)>;
  Comparer(std::vector<std::string>& errors, ReferenceCheck onReference)
      : errors_(errors), onReference_(std::move(onReference)) {}

  void Compare(ObxObj v, const Json& j, const std::string& path) {
    int number, generation;
    char tail;
    // A report counts as a reference only when it is exactly "N G R". For "12 0", sscanf also
    // returns 2 because %c is never reached, so the last-character test rules that out; "12 0 Rx"
    // makes sscanf return 3.
    if (j.kind == Json::String && sscanf(j.text.c_str(), "%d %d R%c", &number, &generation, &tail) == 2 &&
        j.text.back() == 'R') {
      onReference_(v, number, generation, path);
      return;
    }
    int32_t type = ObxObjGetType(v);
    switch (j.kind) {
      case Json::Null:
        Expect(type == ObxTypeNull, path, "null");
        return;
      case Json::Bool:
        if (Expect(type == ObxTypeBoolean, path, "boolean"))
          Expect((ObxBooleanValue(v) != 0) == j.boolean, path, "boolean value");
        return;
      case Json::Number: {
        // A report without '.', 'e' or 'E' is an integer and must match exactly.
        bool real = j.text.find_first_of(".eE") != std::string::npos;
        if (!real) {
          if (Expect(type == ObxTypeInteger, path, "integer " + j.text))
            Expect(ObxIntegerValue(v) == strtoll(j.text.c_str(), nullptr, 10), path, "integer value " + j.text);
          return;
        }
        if (!Expect(type == ObxTypeFixed, path, "real " + j.text)) return;
        double want = strtod(j.text.c_str(), nullptr);
        // The expected real is clamped to the 16.16 fixed range, so a report beyond that range
        // must read as the nearest end. The two values must then agree within two steps of
        // 1/65536, so 0.5 expects a fixed value of about 32768.
        if (want > 32767.99998) want = 32767.99998;
        if (want < -32768) want = -32768;
        double got = ObxFixedValue(v) / 65536.0;
        Expect(got - want < 2.0 / 65536 && want - got < 2.0 / 65536, path, "real value " + j.text);
        return;
      }
      case Json::String: {
        const std::string& s = j.text;
        // qpdf reports names with a leading slash, text strings with u:, and byte strings with b:
        // followed by lowercase hex.
        if (s[0] == '/') {
          if (Expect(type == ObxTypeName, path, "name " + s))
            Expect(QKAtomGetString(ObxNameValue(v)) == DecodeName(s), path, "name value " + s);
        } else if (s.compare(0, 2, "u:") == 0 || s.compare(0, 2, "b:") == 0) {
          if (!Expect(type == ObxTypeString, path, "string")) return;
          int32_t n = 0;
          uint8_t* b = ObxStringValue(v, &n);
          if (s[0] == 'u') {
            Expect(TextMatches(b, n, s.substr(2)), path, "text " + s);
          } else {
            std::string hex;
            char two[3];
            // Writes two lowercase hex digits per byte, so the bytes 0x0A 0xFF give "0aff".
            for (int32_t i = 0; i < n; i++) snprintf(two, 3, "%02x", b[i]), hex += two;
            Expect(hex == s.substr(2), path, "bytes " + s);
          }
        } else {
          Expect(false, path, "unknown report " + s);
        }
        return;
      }
      case Json::Array: {
        if (!Expect(type == ObxTypeArray, path, "array")) return;
        // A length mismatch stops the comparison before the elements, so a wrong array gives one
        // error.
        if (!Expect(ObxArrayLength(v) == static_cast<int32_t>(j.items.size()), path, "array length")) return;
        for (size_t i = 0; i < j.items.size(); i++)
          Compare(ObxArrayGet(v, static_cast<int32_t>(i)), j.items[i], path + "[" + std::to_string(i) + "]");
        return;
      }
      case Json::Object: {
        if (!Expect(type == ObxTypeDict, path, "dictionary")) return;
        CompareDict(v, j, path);
        return;
      }
    }
  }

  // An object of the report: {"value": ...} or {"stream": {"dict": ...}}.
  void CompareEntry(ObxObj v, const Json& entry, const std::string& path) {
    // Only a stream's dictionary is compared, never its data. An entry with neither member checks
    // nothing.
    if (const Json* value = entry.Get("value")) {
      Compare(v, *value, path);
    } else if (const Json* stream = entry.Get("stream")) {
      if (!Expect(ObxObjGetType(v) == ObxTypeStream, path, "stream")) return;
      if (const Json* dict = stream->Get("dict")) CompareDict(ObxStreamDict(v), *dict, path);
    }
  }

 private:
  void CompareDict(ObxObj v, const Json& j, const std::string& path) {
    // Counts the library's keys by enumeration, with the callback returning 1 to continue. Each
    // reported key is then looked up by its decoded name, and comparing the counts catches keys
    // the library holds that qpdf does not report.
    int32_t count = 0;
    ObxObjEnum(v, [](ObxObj, ObxObj, void* n) -> QKBool {
      ++*static_cast<int32_t*>(n);
      return 1;
    }, &count);
    int32_t reported = static_cast<int32_t>(j.members.size());
    for (const auto& m : j.members) {
      Compare(ObxDictGet(v, QKAtomFromString(DecodeName(m.first).c_str())), m.second, path + m.first);
    }
    Expect(count == reported, path, "key count");
  }
  // Returns ok so that callers check a value only after its type has matched.
  bool Expect(bool ok, const std::string& path, const std::string& what) {
    if (!ok) errors_.push_back(path + ": expected " + what);
    return ok;
  }
  std::vector<std::string>& errors_;
  ReferenceCheck onReference_;
};

}  // namespace qpdf_oracle
