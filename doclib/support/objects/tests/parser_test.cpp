#include <string>

#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/parser.h"
#include "doclib/support/io/stream.h"
#include "doclib/tests/limited_memory.h"
#include "doclib/tests/object_layer_fixture.h"
#include "qk_atoms.h"

namespace {

class ParserTest : public ObjectLayerTest {
 protected:
  void SetUp() override {
    ObjectLayerTest::SetUp();
    doc_ = ObxDocCreate(0);
  }
  void TearDown() override {
    QKStmClose(doc_->source);
    doc_->source = nullptr;
    ObxDocClose(doc_);
    ObjectLayerTest::TearDown();
  }
  // Makes the text the document's file; objects 1 to 20 can be named.
  void Source(const std::string& text) {
    text_ = text;
    QKStmClose(doc_->source);
    doc_->source = QKMemStmRdOpen(text_.data(), static_cast<int32_t>(text_.size()));
    ObxDocGrowTable(doc_, 20, true);
  }
  // Parses the object labelled at the start of the text; the raised code, 0 when none.
  QKErrorCode Parse(const std::string& text, ObxObj* out) {
    Source(text);
    *out = ObxNewNull();
    return CodeRaisedBy([&] { *out = ObxDocLoadObjectAt(doc_, kTypeUnknown, 0); });
  }
  ObxDoc* doc_;
  std::string text_;
};

TEST_F(ParserTest, ScalarObjectsTakeOneTokenAfterTheLabel) {
  ObxObj v;
  ASSERT_EQ(Parse("3 0 obj 5 endobj", &v), 0);
  EXPECT_EQ(ObxIntegerValue(v), 5);
  EXPECT_EQ(QKStmTell(doc_->source), 0);  // the stream's position is restored
  ASSERT_EQ(Parse("4 0 obj /Name", &v), 0);
  EXPECT_STREQ(QKAtomGetString(ObxNameValue(v)), "Name");
}

// The label of another generation is not the object: the file holds no such object, which
// then reads as null, as in a table the repair rebuilt.
TEST_F(ParserTest, ALabelOfAnotherGenerationIsNotTheObject) {
  Source("3 1 obj 5 endobj");
  ObxEntry* e = ObxDocEntry(doc_, 3, true);
  e->location = 0;
  e->generation = 0;
  ObxObj ref = ObxMakeValue(kTypeUnknown, true, 0, kIndirectTableBit | 3 | (uint32_t(doc_->index) << 24));
  int32_t type = -1;
  EXPECT_EQ(CodeRaisedBy([&] { type = ObxObjGetType(ref); }), 0);
  EXPECT_EQ(type, ObxTypeNull);
  EXPECT_TRUE(ObxDocWasRepaired(doc_));
}

TEST_F(ParserTest, ContainersAndTheirErrors) {
  struct Case {
    std::string text;
    QKErrorCode code;
  } cases[] = {
      {"1 0 obj [1 2 R] endobj", 0},
      {"1 0 obj [-1 2 R] endobj", obxSynErrBadObjectRef},
      {"1 0 obj [R] endobj", obxSynErrBadObjectRef},
      {"1 0 obj [ [ 1 R ] ] endobj", obxSynErrBadObjectRef},
      {"1 0 obj [1 F] endobj", obxSynErrPStackUnderflow},
      {"1 0 obj [1 2 3 F] endobj", 0},
      {"1 0 obj << /A >> endobj", obxSynErrBadDict},
      {"1 0 obj << /A [1 2 >> /B endobj", obxErrBadSyntax},
      {"1 0 obj ] endobj", obxSynErrUnknownName},
      {"1 0 obj [1 >> endobj", obxSynErrUnexpectedDict},
      {"1 0 obj [ endstream", obxSynErrExtraEndStream},
      {"1 0 obj [" + std::string(2048, '[') + std::string(2049, ']'), obxSynErrBadObject},
      {"1 0 obj << /Length 3 >>\nstream\nabc\nendstream", 0},
      {"1 0 obj (unterminated", obxSynErrUnterminatedString},
  };
  int number = 2;  // object 1 is the document's catalog
  for (const Case& c : cases) {
    // Each case labels an object of its own: a loaded object is not parsed again.
    std::string text = std::to_string(number++) + c.text.substr(1);
    ObxObj v;
    EXPECT_EQ(Parse(text, &v), c.code) << text;
    EXPECT_EQ(ObxPStackDepth(doc_->parseStack), 0) << c.text;
  }
  ObxObj v;
  ASSERT_EQ(Parse("2 0 obj [1 2 R] endobj", &v), 0);
  ObxObj ref = ObxArrayGet(v, 0);
  EXPECT_TRUE(ObxObjIsIndirect(ref));
  EXPECT_EQ(ObxObjGetNumber(ref), 1u);
  EXPECT_EQ(ObxObjGeneration(ref), 2);
}

// What a failed parse made belongs to no container: it is left for purges to take, not held as
// still being built.
TEST_F(ParserTest, AFailedParseLeavesWhatItMadeToThePurge) {
  doc_->repaired = 1;  // streams are measured up to their endstream
  const std::string texts[] = {
      "2 0 obj << /A [1 2] /B (s) /C [ << /D [3] >>",
      "3 0 obj << /Length 3 /K [1 << /L (x) >>] >>\nstream\nabc",
  };
  for (const std::string& text : texts) {
    ObxObj v;
    EXPECT_NE(Parse(text, &v), 0) << text;
    int32_t made = 0;
    for (int32_t n = 1; n < doc_->direct.count; n++) {
      ObxEntry* e = ObxDocEntry(doc_, n, false);
      if (!(e->flags & kObxEntryLoaded)) continue;
      made++;
      EXPECT_FALSE(e->flags & kObxEntryBuilding) << text << " slot " << n;
    }
    EXPECT_GT(made, 0) << text;
  }
}

TEST_F(ParserTest, InlineImageDictionaryEndsAtID) {
  Source("/W 1 /H 2 /BPC 8 ID xyz");
  ObxObj d = ObxParseInlineDict(doc_, doc_->source);
  int32_t pairs = 0;
  ObxObjEnum(d, [](ObxObj, ObxObj, void* n) -> QKBool { return ++*static_cast<int32_t*>(n) > 0; }, &pairs);
  EXPECT_EQ(pairs, 3);
  EXPECT_EQ(QKStmGetByte(doc_->source), ' ');
  EXPECT_EQ(QKStmGetByte(doc_->source), 'x');
}

TEST_F(ParserTest, NestedContainersReloadFromTheirOwnText) {
  ObxObj v;
  ASSERT_EQ(Parse("2 0 obj << /A << /B 1 /C [7 8] >> /D [ 9 (s) ] >> endobj", &v), 0);
  QKAtom a = QKAtomFromString("A"), b = QKAtomFromString("B"), c = QKAtomFromString("C"), d = QKAtomFromString("D");
  ObxObj inner = ObxDictGet(v, a), list = ObxDictGet(inner, c), arr = ObxDictGet(v, d);
  ObxObj str = ObxArrayGet(arr, 1);
  ObxDocDropContents(doc_);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(inner, b)), 1);
  EXPECT_EQ(ObxArrayLength(list), 2);
  EXPECT_EQ(ObxIntegerValue(ObxArrayGet(list, 1)), 8);
  EXPECT_EQ(ObxArrayLength(arr), 2);
  int32_t n = 0;
  const uint8_t* bytes = ObxStringValue(str, &n);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), n), "s");
}
TEST_F(ParserTest, MarkingChangedReadsContentsThatAreNotInMemory) {
  const std::string second = "3 0 obj << /D 9 >> endobj";
  ObxObj v;
  ASSERT_EQ(Parse("2 0 obj << /A << /B 1 >> /C 7 >> endobj\n" + second, &v), 0);
  ObxObj w = ObxDocLoadObjectAt(doc_, kTypeUnknown, static_cast<int32_t>(text_.size() - second.size()));
  QKAtom a = QKAtomFromString("A"), b = QKAtomFromString("B"), c = QKAtomFromString("C"), d = QKAtomFromString("D");
  ObxObj inner = ObxDictGet(v, a);
  ObxDocDropContents(doc_);
  ObxObjMarkChanged(w);
  EXPECT_EQ(CodeRaisedBy([&] { EXPECT_EQ(ObxIntegerValue(ObxDictGet(w, d)), 9); }), 0);
  ObxDocSetDirty(doc_, 0);
  ObxDictPut(inner, b, ObxNewInteger(doc_, 0, 5));  // the change climbs to object 2, not in memory
  EXPECT_TRUE(ObxDocIsDirty(doc_));
  EXPECT_EQ(CodeRaisedBy([&] { EXPECT_EQ(ObxIntegerValue(ObxDictGet(v, c)), 7); }), 0);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(inner, b)), 5);
}
// Running out of memory anywhere in a parse leaks nothing (the sanitizer build checks) and
// leaves the parse stack as it was; with enough memory the object reads in full.
TEST_F(ParserTest, AParseThatRunsOutOfMemoryLeaksNothing) {
  std::string text = "2 0 obj [";
  for (int i = 0; i < 260; i++) text += " [" + std::to_string(i) + "] (s)";
  text += " << /K [1] >> ] endobj";
  ObxObj v = ObxNewNull();
  QKErrorCode code = 1;
  for (int32_t allowance = 0; code != 0 && allowance < 4000; allowance += 3) {
    Source(text);
    limited_memory::Limit(allowance);
    code = CodeRaisedBy([&] { v = ObxDocLoadObjectAt(doc_, kTypeUnknown, 0); });
    limited_memory::Unlimit();
    EXPECT_EQ(ObxPStackDepth(doc_->parseStack), 0);
  }
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ObxArrayLength(v), 521);
}
}  // namespace
