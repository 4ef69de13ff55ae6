// The exact bytes the writer gives objects, and what the parser makes of them again.

#include "doclib/support/objects/object_writer.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/support/objects/stream_data.h"
#include "doclib/tests/filter_test_support.h"

class ObjectWriter : public DocumentTest {
 protected:
  // Writes obj to a new file in the test folder and returns the file's bytes. serial_ gives each
  // call its own file name.
  std::string Serialized(ObxObj obj) {
    std::string path = folder_ + "/out" + std::to_string(serial_++);
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKFile* file = nullptr;
    EXPECT_EQ(QKFileSysOpenFile(nullptr, p, kQKFileRead | kQKFileWrite | kQKFileCreate, &file), 0);
    QKFileSysReleasePathName(nullptr, p);
    QKStm* out = QKFileStmWrOpen(file, 0);
    QKErrorCode code = CodeRaisedBy([&] { ObxObjSerialize(obj, out); });
    EXPECT_EQ(code, 0);
    QKStmClose(out);
    QKFileClose(file);
    return Read(path);
  }
  // Makes a name object from text.
  ObxObj Key(const char* k) { return ObxNewName(doc_, 0, QKAtomFromString(k)); }
  int serial_ = 0;
};

TEST_F(ObjectWriter, IndirectObjectsAndContainers) {
  ObxObj seven = ObxNewInteger(doc_, 1, 7);
  uint32_t n = ObxObjGetNumber(seven);
  // An indirect object is written as its number, generation 0, obj, the value and endobj, each
  // part followed by a CR.
  EXPECT_EQ(Serialized(seven), std::to_string(n) + " 0 obj\r7 \rendobj\r");

  ObxObj dict = ObxNewDict(doc_, 1, 4);
  ObxDictPut(dict, QKAtomFromString("Type"), Name("Page"));
  // A null put is not stored, so Gone does not appear in the output.
  ObxDictPut(dict, QKAtomFromString("Gone"), ObxNewNull());
  // An indirect value inside a container is written as a reference, n 0 R, not inline.
  ObxDictPut(dict, QKAtomFromString("N"), seven);
  ObxObj arr = ObxNewArray(doc_, 0, 3);
  ObxArrayInsert(arr, 0, ObxNewNull());
  // 0x18000 is 1.5 in the same scaled form as ObxFixedValue(3) == 0x30000, and it is written as
  // 1.5.
  ObxArrayInsert(arr, 1, ObxNewFixed(doc_, 0, 0x18000));
  ObxArrayInsert(arr, 2, ObxNewBoolean(doc_, 0, 1));
  ObxDictPut(dict, QKAtomFromString("A"), arr);
  // Parentheses and backslash are escaped. CR, LF and tab become \r, \n and \t, and byte 1 becomes
  // octal \001.
  ObxDictPut(dict, QKAtomFromString("S"), ObxNewString(doc_, 0, "a(b)\\\r\n\t\x01", 9));
  // The space and the # in names become the hex escapes #20 and #23.
  ObxDictPut(dict, QKAtomFromString("Odd Name#"), Name("x y"));
  std::string d = std::to_string(ObxObjGetNumber(dict));
  EXPECT_EQ(Serialized(dict), d + " 0 obj\r<< \r/Type /Page \r/N " + std::to_string(n) +
                                  " 0 R \r/A [ null 1.5 true ] \r/S (a\\(b\\)\\\\\\r\\n\\t\\001)\r/Odd#20Name#23 /x#20y \r>> \rendobj\r");
}

TEST_F(ObjectWriter, LongStringsBreakAndStreamsEndTheirLine) {
  std::string ff(100, '\xFF');
  // 100 bytes of 0xFF, each written as \377.
  std::string s = Serialized(ObxNewString(doc_, 0, ff.data(), 100));
  // 18 octal escapes make 72 columns: then a backslash and CR.
  EXPECT_EQ(s.substr(0, 1 + 18 * 4 + 2), "(" + std::string() + [] {
    std::string t;
    for (int i = 0; i < 18; i++) t += "\\377";
    return t;
  }() + "\\\r");

  for (const std::string& data : {std::string("line\n"), std::string("no end")}) {
    QKStm* src = QKMemStmRdOpen(data.data(), static_cast<int32_t>(data.size()));
    ObxObj stream = ObxNewStream(doc_, 1, src, 0, 0, ObxNewNull(), ObxNewNull(), static_cast<int32_t>(data.size()));
    QKStmClose(src);
    std::string out = Serialized(stream);
    // Data that ends in a newline is followed by endstream directly; other data gets a CR first.
    std::string tail = data.back() == '\n' ? data + "endstream" : data + "\rendstream";
    EXPECT_NE(out.find("stream\r\n" + tail + "\rendobj\r"), std::string::npos) << out;
  }
}

TEST_F(ObjectWriter, EncodedStreamDataGetsItsLengthFromTheSpill) {
  std::string data(5000, 'q');
  QKStm* src = QKMemStmRdOpen(data.data(), static_cast<int32_t>(data.size()));
  ObxObj dict = ObxNewDict(doc_, 0, 2);
  ObxDictPut(dict, QKAtomFromString("Filter"), Name("FlateDecode"));
  // Needs-encoding 1 with FlateDecode, so the 5000 bytes are encoded as the stream is made.
  ObxObj stream = ObxNewStream(doc_, 1, src, 0, 1, dict, ObxNewNull(), static_cast<int32_t>(data.size()));
  QKStmClose(src);  // the data now lives in the temporary file
  int32_t length = ObxStreamLength(stream);
  EXPECT_GT(length, 0);
  // The length is that of the encoded bytes, well under the 5000 written.
  EXPECT_LT(length, 100);
  std::string back(6000, '\0');
  // Reading decodes back to exactly 5000 bytes.
  EXPECT_EQ(ObxStreamReadBytes(stream, back.data(), 6000), 5000);
  EXPECT_TRUE(back.substr(0, 5000) == data);
}

TEST_F(ObjectWriter, PostScriptFormResolvesReferencesAndWritesDataAsText) {
  std::string path = PathOf("ps.txt");
  // Writes obj at the given level and returns the file's text, or the error code if writing
  // raises.
  auto written = [&](ObxObj obj, int32_t level) {
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKFile* file = nullptr;
    EXPECT_EQ(QKFileSysOpenFile(nullptr, p, kQKFileRead | kQKFileWrite | kQKFileCreate, &file), 0);
    QKFileSysReleasePathName(nullptr, p);
    QKStm* out = QKFileStmWrOpen(file, 0);
    QKErrorCode code = CodeRaisedBy([&] { ObxObjWrite(obj, out, level, false); });
    QKStmClose(out);
    QKFileClose(file);
    return code == 0 ? Read(path) : "raised " + std::to_string(code);
  };
  ObxObj inner = ObxNewArray(doc_, 1, 2);
  ObxArrayInsert(inner, 0, ObxNewInteger(doc_, 0, 1));
  ObxArrayInsert(inner, 1, Name("x y"));
  ObxObj dict = ObxNewDict(doc_, 0, 2);
  ObxDictPut(dict, QKAtomFromString("A"), inner);
  ObxDictPut(dict, QKAtomFromString("B"), ObxNewBoolean(doc_, 0, 0));
  // The indirect array is written inline, and the name with a space becomes a string turned into a
  // name with cvn cvlit.
  EXPECT_EQ(written(dict, 2), "<</A [1 \r\n(x y) cvn cvlit ]\r\n/B false >> ");

  std::string data = "abc";
  QKStm* src = QKMemStmRdOpen(data.data(), 3);
  ObxObj stream = ObxNewStream(doc_, 1, src, 0, 0, ObxNewNull(), ObxNewNull(), 3);
  QKStmClose(src);
  // At level 1 the stream data is written as hex text; at level 2, the same three bytes are
  // written between <~ and ~>.
  EXPECT_EQ(written(stream, 1), " <\r\n616263>");
  EXPECT_EQ(written(stream, 2), " <~\r\n@:E^~>");

  ObxObj loop = ObxNewArray(doc_, 1, 1);
  ObxArrayInsert(loop, 0, loop);
  // An array holding itself would be written inline without end, so writing it raises
  // obxErrBadSyntax.
  EXPECT_EQ(written(loop, 2), "raised " + std::to_string(obxErrBadSyntax));

  char name[32];
  // The name is built from the object's number; with true it begins with a slash, with false it
  // does not.
  ObxObjMakeName(inner, name, true);
  EXPECT_EQ(std::string(name), "/N" + std::to_string(ObxObjGetNumber(inner)));
  ObxObjMakeName(dict, name, false);
  EXPECT_EQ(std::string(name), "D" + std::to_string(ObxObjGetNumber(dict)));
}
