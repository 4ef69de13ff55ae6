/*
 * Tests PDFileSpec objects over one-page documents that FileSpecs writes with entries in their
 * catalog and reads back through Entry. It covers how string and dictionary specs choose their
 * path and file system, and how specs are made from paths and turned back into paths. It also
 * covers how registered handlers take over both directions, and when a stream's F entry may pull
 * in the bytes of another file. Path asserts that the answer of PDFileSpecGetDIPath equals the
 * copied length, so each use of it expects the whole path to fit in 256 bytes.
 */
#include "doclib/include/pd_file_spec.h"

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "doclib/include/obx_stream_data.h"
#include "doclib/include/qk_streams.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/support/core/memory.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"

namespace {

class FileSpecs : public DocumentFiles {
 protected:
  // A one-page document; `catalog` goes into the catalog, `extra` holds objects from 10 on.
  std::string Write(const std::string& name, const std::string& catalog, const std::vector<std::string>& extra = {}) {
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    // extra[i] becomes object 10 + i, so a catalog entry such as "/Data 10 0 R" refers to the
    // first of them.
    for (size_t i = 0; i < extra.size(); i++) b.Object(10 + static_cast<int>(i), extra[i]);
    b.Section("/Root 1 0 R", true);
    return Put(name, b.Text());
  }
  ObxObj Entry(PDDoc doc, const char* key) { return ObxDictGet(PDDocGetCatalog(doc), QKAtomFromString(key)); }
  static std::string Path(PDFileSpec spec) {
    char buffer[256];
    int32_t n = PDFileSpecGetDIPath(spec, buffer, sizeof buffer);
    EXPECT_EQ(n, static_cast<int32_t>(strlen(buffer)));
    return buffer;
  }
};

// A file system like the built-in one under another name.
QKAtom OtherName() { return QKAtomFromString("Elsewhere"); }
QKFileSys MakeOtherFileSys() {
  // The copy keeps every procedure of the default file system; only the name it reports differs.
  QKFileSys other = *QKGetDefaultFileSys();
  other.getName = OtherName;
  return other;
}

TEST_F(FileSpecs, PathsAndFileSystemsOfStringsAndDictionaries) {
  PDDoc doc = Open(Write("specs.pdf",
                         "/S1 (plain/name.pdf) /S2 << /FS /Nobody /F (far.pdf) /DOS (dos.pdf) >> "
                         "/S3 << /DOS (dos.pdf) /F (f.pdf) >> /S4 << /F (f.pdf) >> /S5 << /DOS 7 /F (f.pdf) >> /S6 7"));
  ASSERT_NE(doc, nullptr);
  QKFileSys* builtIn = QKGetDefaultFileSys();
  PDFileSpec s1 = Entry(doc, "S1"), s2 = Entry(doc, "S2"), s3 = Entry(doc, "S3"), s4 = Entry(doc, "S4"),
             s5 = Entry(doc, "S5");
  EXPECT_EQ(Path(s1), "plain/name.pdf");
  EXPECT_EQ(PDFileSpecGetFileSys(s1), builtIn);
  // A plain string spec belongs to the default file system, reported under the name DOS.
  EXPECT_EQ(PDFileSpecGetFileSysName(s1), kQKAtomDOS);
  // A file system that nobody registered: none, under its own name, with F as its path.
  EXPECT_EQ(PDFileSpecGetFileSys(s2), nullptr);
  EXPECT_STREQ(QKAtomGetString(PDFileSpecGetFileSysName(s2)), "Nobody");
  EXPECT_EQ(Path(s2), "far.pdf");
  EXPECT_EQ(Path(s3), "dos.pdf");  // the platform's own entry first
  EXPECT_EQ(Path(s4), "f.pdf");
  EXPECT_EQ(Path(s5), "");         // the first present entry is no string
  EXPECT_EQ(PDFileSpecGetDoc(s3), doc);

  char buffer[8];
  memset(buffer, 'x', sizeof buffer);
  // "plain/name.pdf" is 14 bytes, and every call answers that full length whatever the buffer:
  // size 0 leaves the buffer untouched, size 1 writes only the zero byte, and size 8 keeps 7
  // characters.
  EXPECT_EQ(PDFileSpecGetDIPath(s1, nullptr, 0), 14);
  EXPECT_EQ(PDFileSpecGetDIPath(s1, buffer, 0), 14);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(PDFileSpecGetDIPath(s1, buffer, 1), 14);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(PDFileSpecGetDIPath(s1, buffer, sizeof buffer), 14);
  EXPECT_STREQ(buffer, "plain/n");

  ObxObj number = Entry(doc, "S6");
  EXPECT_FALSE(PDFileSpecIsValid(number));
  // Each accessor checks its argument first, so a number in place of a spec raises
  // pdErrBadFileSpec from every one of them, while PDFileSpecIsValid only answers false.
  for (auto call : {+[](ObxObj o) { PDFileSpecFromObxObj(o); }, +[](ObxObj o) { PDFileSpecGetDoc(o); },
                    +[](ObxObj o) { PDFileSpecGetDIPath(o, nullptr, 0); }, +[](ObxObj o) { PDFileSpecGetFileSys(o); },
                    +[](ObxObj o) { PDFileSpecAcquireQKPath(o, nullptr); }})
    EXPECT_EQ(CodeRaisedBy([&] { call(number); }), pdErrBadFileSpec);
  PDDocClose(doc);
}

TEST_F(FileSpecs, MadeFromPathsAndTurnedBackIntoPaths) {
  std::filesystem::create_directories(folder_ + "/sub");
  std::string docPath = Write("maker.pdf", "");
  std::string targetPath = Write("sub/target.pdf", "");
  PDDoc doc = Open(docPath);
  ASSERT_NE(doc, nullptr);
  QKPathName target = QKPathFromPlatformPath(targetPath.c_str());
  QKPathName from = QKPathFromPlatformPath(docPath.c_str());

  // With a from path, the spec is a string relative to that path's folder, here "sub/target.pdf",
  // stored as an indirect object.
  PDFileSpec relative = PDFileSpecNewFromQKPath(doc, nullptr, target, from);
  EXPECT_EQ(ObxObjGetType(relative), ObxTypeString);
  EXPECT_TRUE(ObxObjIsIndirect(relative));
  EXPECT_EQ(Path(relative), "sub/target.pdf");
  // Turning the spec back resolves it against the same from path; comparing canonical forms
  // ignores differences in how the two paths are spelled.
  QKPathName back = PDFileSpecAcquireQKPath(relative, from);
  ASSERT_NE(back, nullptr);
  char* platform = QKFileSysDIPathFromPath(nullptr, back, nullptr);
  EXPECT_EQ(std::filesystem::canonical(platform), std::filesystem::canonical(targetPath));
  QKfree(platform);
  QKFileSysReleasePathName(nullptr, back);
  // A path that names no file gives none.
  ObxObj missing = ObxNewString(PDDocGetObxDoc(doc), 0, "sub/none.pdf", 12);
  EXPECT_EQ(PDFileSpecAcquireQKPath(missing, from), nullptr);

  QKFileSys other = MakeOtherFileSys();
  // For another file system the spec becomes a dictionary whose FS names that system, with F
  // holding the target path as given.
  PDFileSpec far = PDFileSpecNewFromQKPath(doc, &other, target, nullptr);
  ASSERT_EQ(ObxObjGetType(far), ObxTypeDict);
  EXPECT_STREQ(QKAtomGetString(ObxNameValue(ObxDictGet(far, kQKAtomFS))), "Elsewhere");
  EXPECT_EQ(Path(far), static_cast<char*>(target));

  // With pdPermEdit cleared by hand, making a spec raises pdErrOpNotPermitted.
  doc->permissions &= ~pdPermEdit;
  EXPECT_EQ(CodeRaisedBy([&] { PDFileSpecNewFromQKPath(doc, nullptr, target, from); }), pdErrOpNotPermitted);
  QKFileSysReleasePathName(nullptr, target);
  QKFileSysReleasePathName(nullptr, from);
  PDDocClose(doc);
}

// Counts how often each handler procedure ran and holds the path PathByHandler answers; null makes
// it decline.
struct HandlerCalls {
  int made = 0;
  int paths = 0;
  QKPathName answer = nullptr;
};

PDFileSpec MadeByHandler(void* data, PDDoc doc, QKPathName, QKPathName) {
  static_cast<HandlerCalls*>(data)->made++;
  return ObxNewString(PDDocGetObxDoc(doc), 1, "handled", 7);
}

QKPathName PathByHandler(void* data, PDFileSpec, QKPathName) {
  auto* calls = static_cast<HandlerCalls*>(data);
  calls->paths++;
  // Answering a copy lets the caller release the returned path without touching answer.
  return calls->answer != nullptr ? QKFileSysCopyPathName(nullptr, calls->answer) : nullptr;
}

TEST_F(FileSpecs, RegisteredHandlersTakeOver) {
  std::string docPath = Write("handled.pdf", "/Spec (handled.pdf)");
  PDDoc doc = Open(docPath);
  ASSERT_NE(doc, nullptr);
  HandlerCalls first, second;
  // The size field limits how much of the record counts: 65536 is refused with genErrBadParm, and
  // 4 is accepted but covers neither procedure, so registering it changes nothing.
  static PDFileSpecHandler full{sizeof(PDFileSpecHandler), MadeByHandler, PathByHandler};
  static PDFileSpecHandler small{4, MadeByHandler, PathByHandler};  // its procedures do not count
  static PDFileSpecHandler tooLarge{65536, nullptr, nullptr};
  EXPECT_EQ(CodeRaisedBy([&] { PDRegisterFileSpecHandler(nullptr, &tooLarge, nullptr); }), genErrBadParm);
  PDRegisterFileSpecHandler(nullptr, &small, &first);
  QKPathName self = QKPathFromPlatformPath(docPath.c_str());
  PDFileSpec plain = PDFileSpecNewFromQKPath(doc, nullptr, self, nullptr);
  // The spec is still the built-in plain string, since the small record's procedures are not used.
  EXPECT_EQ(first.made, 0);
  EXPECT_EQ(ObxObjGetType(plain), ObxTypeString);
  // A second registration of the file system and name replaces the first.
  PDRegisterFileSpecHandlerByName(kQKAtomDOS, nullptr, &full, &second);
  PDFileSpec made = PDFileSpecNewFromQKPath(doc, nullptr, self, nullptr);
  EXPECT_EQ(second.made, 1);
  EXPECT_EQ(first.made, 0);
  EXPECT_EQ(Path(made), "handled");
  // A handler without an answer leaves the path to the built-in conversion.
  PDFileSpec spec = Entry(doc, "Spec");
  // The handler is asked first; when it has no answer, the built-in conversion still resolves the
  // path against self.
  QKPathName fromDoc = PDFileSpecAcquireQKPath(spec, self);
  EXPECT_EQ(second.paths, 1);
  ASSERT_NE(fromDoc, nullptr);
  QKFileSysReleasePathName(nullptr, fromDoc);
  second.answer = self;
  // With an answer, a copy of it is returned, and no from path is needed.
  QKPathName answered = PDFileSpecAcquireQKPath(spec, nullptr);
  EXPECT_STREQ(static_cast<char*>(answered), static_cast<char*>(self));
  QKFileSysReleasePathName(nullptr, answered);
  QKFileSysReleasePathName(nullptr, self);
  PDDocClose(doc);
}

// A stream whose F names another file: that file is read only for a reader that asks for
// external data of a document whose caller allowed outside files. Otherwise the stored bytes are
// what is copied and saved, and decoding refuses.
TEST_F(FileSpecs, AnotherFileIsReadOnlyWhenExternalDataIsAsked) {
  const std::string secret = "the bytes of a file beside the document";
  Put("beside.txt", secret);
  std::string path = Write("pulls.pdf", "/Data 10 0 R", {"<< /Length 6 /F (beside.txt) >>\nstream\nstored\nendstream"});
  PDDoc doc = Open(path);
  ASSERT_NE(doc, nullptr);
  ObxObj stream = Entry(doc, "Data");
  // Without ObxStmExternalData, both opening with 2 and reading bytes raise fileErrPerm for a
  // stream whose F names another file.
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamOpenStm(stream, 2); }), fileErrPerm);
  char bytes[128] = {};
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamReadBytes(stream, bytes, sizeof bytes); }), fileErrPerm);
  // Opening with 0 gives the six stored bytes, as Length says.
  QKStm* stored = ObxStreamOpenStm(stream, 0);
  int32_t n = QKStmRead(bytes, 1, sizeof bytes, stored);
  QKStmClose(stored);
  EXPECT_EQ(std::string(bytes, n), "stored");
  // The other file stays shut until the caller allows outside files for this document.
  EXPECT_EQ(CodeRaisedBy([&] { ObxStreamOpenStm(stream, 2 | ObxStmExternalData); }), fileErrPerm);
  // The permission belongs to this document and only takes effect together with
  // ObxStmExternalData.
  PDDocSetExternalFilesAllowed(doc, true);
  EXPECT_TRUE(PDDocGetExternalFilesAllowed(doc));
  QKStm* external = ObxStreamOpenStm(stream, 2 | ObxStmExternalData);
  n = QKStmRead(bytes, 1, sizeof bytes, external);
  QKStmClose(external);
  EXPECT_EQ(std::string(bytes, n), secret);

  std::string saved = folder_ + "/saved.pdf";
  ASSERT_EQ(SaveFull(doc, saved), 0);
  PDDocClose(doc);
  // The saved file carries the stored bytes and not the other file's contents, and qpdf must find
  // it well formed.
  EXPECT_EQ(ScratchFolder::Contents(saved).find(secret), std::string::npos);
  ASSERT_QPDF();
  int status = -1;
  std::string report = Capture("qpdf --check " + Quote(saved) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << report;
}

// Even when allowed, a document reads outside files only from its own folder or below it.
TEST_F(FileSpecs, OutsideFilesStayInTheDocumentsFolder) {
  std::filesystem::create_directories(folder_ + "/doc/sub");
  Put("doc/beside.txt", "beside");
  Put("doc/sub/inner.txt", "inner");
  Put("outside.txt", "outside");
  // The link lies inside the document's folder but points outside it, so a name inside the folder
  // is not enough to be read.
  std::filesystem::create_symlink(folder_ + "/outside.txt", folder_ + "/doc/link.txt");
  // "sub/../beside.txt" ends inside the folder and is read, while "sub/../../outside.txt" ends
  // outside and is refused, like the absolute path.
  struct Case {
    const char* name;
    const char* expected;  // null: refused
  } cases[] = {
      {"beside.txt", "beside"},      {"sub/inner.txt", "inner"},  {"sub/../beside.txt", "beside"},
      {"../outside.txt", nullptr},   {"link.txt", nullptr},       {"/etc/hostname", nullptr},
      {"sub/../../outside.txt", nullptr},
  };
  for (const Case& c : cases) {
    // Each case rewrites doc/pulls.pdf with F set to the case's name, then allows outside files
    // before opening.
    std::string body = std::string("<< /Length 6 /F (") + c.name + ") >>\nstream\nstored\nendstream";
    std::string path = Write("doc/pulls.pdf", "/Data 10 0 R", {body});
    PDDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    PDDocSetExternalFilesAllowed(doc, true);
    ObxObj stream = Entry(doc, "Data");
    // Starts null so that a refused open leaves nothing to close.
    QKStm* volatile stm = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { stm = ObxStreamOpenStm(stream, 2 | ObxStmExternalData); });
    if (c.expected == nullptr) {
      EXPECT_EQ(code, fileErrPerm) << c.name;
    } else {
      ASSERT_EQ(code, 0) << c.name;
      char bytes[64] = {};
      int32_t n = QKStmRead(bytes, 1, sizeof bytes, stm);
      EXPECT_EQ(std::string(bytes, n), c.expected) << c.name;
    }
    if (stm != nullptr) QKStmClose(stm);
    PDDocClose(doc);
  }
}

}  // namespace
