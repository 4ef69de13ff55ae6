#pragma once
// Runs filters over byte strings: a fixture with a document for parameter dictionaries, and
// helpers that encode and decode through a filter list.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "doclib/support/xref/document_save.h"
#include "doclib/support/filters/filter_chain.h"
#include "doclib/support/filters/lzw_filter.h"
#include "doclib/support/io/stream.h"
#include "doclib/tests/object_layer_fixture.h"
#include "doclib/tests/qpdf_oracle.h"
#include "qk_atoms.h"

struct Decoded {
  std::string bytes;
  bool error = false;
  bool eof = false;
};

class FilterTest : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    doc_ = ObxDocCreate(0);
  }
  void TearDown() override {
    ObxDocClose(doc_);
    QKLZWFreeTables();
    ObjectLayerTest::TearDown();
  }
  static ObxObj Name(const char* text) { return ObxNewName(nullptr, 0, QKAtomFromString(text)); }
  ObxObj Params(std::initializer_list<std::pair<const char*, int32_t>> entries) const {
    ObxObj d = ObxNewDict(doc_, 0, 5);
    for (const auto& [key, value] : entries) ObxDictPut(d, QKAtomFromString(key), ObxNewInteger(doc_, 0, value));
    return d;
  }
  ObxObj Names(std::initializer_list<const char*> names) const {
    ObxObj a = ObxNewArray(doc_, 0, static_cast<int32_t>(names.size()));
    int32_t i = 0;
    for (const char* n : names) ObxArrayInsert(a, i++, Name(n));
    return a;
  }

  // Reads the decoded bytes of the list over the input to the end, byte by byte.
  static Decoded Decode(ObxObj filters, ObxObj params, const std::string& input) {
    Decoded out;
    QKStm* base = QKMemStmRdOpen(input.data(), static_cast<int32_t>(input.size()));
    QKStm* top = ObxOpenFilterList(filters, params, true, base);
    for (int32_t c; (c = QKStmGetByte(top)) >= 0;) out.bytes.push_back(static_cast<char>(c));
    out.error = top->error != 0;
    out.eof = top->eof != 0;
    QKStmClose(top);
    return out;
  }

  static int32_t Append(const void* bytes, int32_t count, void* clientData) {
    static_cast<std::string*>(clientData)->append(static_cast<const char*>(bytes), count);
    return count;
  }

  // Writes the input through the encoding list in pieces of `piece` bytes.
  static std::string Encode(ObxObj filters, ObxObj params, const std::string& input, size_t piece = 1000) {
    std::string out;
    QKStm* base = QKProcStmWrOpen(Append, &out);
    QKStm* top = ObxOpenFilterList(filters, params, false, base);
    for (size_t at = 0; at < input.size(); at += piece) {
      size_t n = std::min(piece, input.size() - at);
      EXPECT_EQ(QKStmWrite(input.data() + at, 1, static_cast<int32_t>(n), top), static_cast<int32_t>(n));
    }
    QKStmClose(top);
    return out;
  }

  ObxDoc* doc_ = nullptr;
};

// Documents opened from files.
class DocumentTest : public FilterTest {
 protected:
  // A document made in memory with a catalog and its empty page tree.
  static ObxDoc* MadeWithPages() {
    ObxDoc* made = ObxDocCreate(1);
    ObxObj pages = ObxNewDict(made, 1, 3);
    ObxDictPut(pages, QKAtomFromString("Type"), Name("Pages"));
    ObxDictPut(pages, QKAtomFromString("Kids"), ObxNewArray(made, 0, 0));
    ObxDictPut(pages, QKAtomFromString("Count"), ObxNewInteger(made, 0, 0));
    ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Type"), Name("Catalog"));
    ObxDictPut(ObxDocGetRoot(made), QKAtomFromString("Pages"), pages);
    return made;
  }
  static ObxDoc* Open(const std::string& path) {
    ObxDocOpenParams p{sizeof(ObxDocOpenParams), 0, nullptr, QKPathFromPlatformPath(path.c_str()), nullptr};
    ObxDoc* doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = ObxDocOpenWithParams(&p); });
    QKFileSysReleasePathName(nullptr, p.path);
    EXPECT_EQ(code, 0) << path;
    return doc;
  }
  // A sample file converted by qpdf to a classic table at the path, opened; null when it cannot
  // be converted or opened, or is encrypted.
  static ObxDoc* OpenClassic(const std::string& sample, const std::string& classic) {
    if (!qpdf_oracle::MakeClassic(sample, classic)) return nullptr;
    ObxDoc* doc = Open(classic);
    if (doc && ObxObjGetType(ObxDocGetEncryptDict(doc)) != ObxTypeNull) {
      ObxDocClose(doc);
      return nullptr;
    }
    return doc;
  }
  // Saves the document to the path; the code the save raised, 0 when none.
  static QKErrorCode SaveTo(ObxDoc* doc, const std::string& path, uint32_t flags, QKFileSys* fs = nullptr) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKErrorCode code = CodeRaisedBy([&] { ObxDocSaveToPath(doc, fs, p, flags, nullptr); });
    QKFileSysReleasePathName(nullptr, p);
    return code;
  }
  // Saves a document made in memory in full to a file of the test's folder, closes it and
  // answers the file's path.
  std::string SaveMade(ObxDoc* made, const std::string& name) {
    std::string path = PathOf(name);
    EXPECT_EQ(SaveTo(made, path, kObxSaveFull), 0);
    ObxDocClose(made);
    return path;
  }
};
