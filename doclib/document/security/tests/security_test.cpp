// Encrypted documents open with their passwords and read as qpdf decrypts them; documents
// secured here open in qpdf with the passwords and permissions they were given.
#include "doclib/include/pd_save.h"
#include "doclib/include/pd_security.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "doclib/document/documents/doc_record.h"
#include "doclib/document/security/security_handlers.h"
#include "doclib/document/security/standard_security.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/obx_save.h"
#include "doclib/include/obx_stream_data.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/crypt/md5.h"
#include "doclib/support/crypt/object_crypt.h"
#include "doclib/support/objects/obx_document.h"
#include "doclib/support/objects/obx_values.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/qpdf_streams.h"
#include "doclib/tests/started_library.h"
#include "testing/command_output.h"
#include "testing/corpus.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"

namespace {

using qpdf_oracle::Json;

// Two distinct passwords, so a run can tell which one opened a file; loops compare pointers
// against these constants, such as password == kOwner, so callers must pass these same pointers.
constexpr const char* kUser = "reader-passphrase";
constexpr const char* kOwner = "owner-passphrase";

// Files with strings, forms, outlines and content streams.
const char* const kSamples[] = {
    "002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
    "004-pdflatex-4-pages/pdflatex-4-pages.pdf",
    "010-pdflatex-forms/pdflatex-forms.pdf",
    "012-libreoffice-form/libreoffice-form.pdf",
    "014-outlines/mistitled_outlines_example.pdf",
};

// Authorization callback for PDDocOpenEx. It asks only for the open right with the given password
// and answers nonzero when the granted bits include pdPermOpen, whatever else was granted.
QKBool AuthorizeWith(PDDoc doc, void* password) {
  return (PDDocAuthorize(doc, pdPermOpen, password) & pdPermOpen) != 0;
}

// Fixture helpers that make qpdf-encrypted copies under folder_ and open or save them. Each helper
// turns a raised library error into a returned code instead of letting it escape.
class Security : public StartedLibrary {
 protected:
  // qpdf's RC4 encryption of the file, with classic tables.
  std::string Encrypt(const std::string& in, int bits, const std::string& name, const std::string& user = kUser,
                      const std::string& owner = kOwner, const std::string& method = "") {
    // Calls with the same name overwrite the earlier file, so each loop iteration works on a fresh
    // copy.
    std::string out = folder_ + "/" + name;
    int status = -1;
    // With no method given and more than 40 bits, --use-aes=n keeps qpdf on RC4. At 40 bits
    // nothing is added. A caller's method is appended as is, so it must start with a space, as "
    // --use-aes=y" does.
    std::string report = Capture("qpdf --allow-weak-crypto --object-streams=disable --encrypt " + Quote(user) + " " +
                                     Quote(owner) + " " + std::to_string(bits) +
                                     (method.empty() && bits > 40 ? " --use-aes=n" : method) + " -- " + Quote(in) + " " + Quote(out) + " 2>&1",
                                 &status);
    // qpdf exits with 3 when it only warns, so both 0 and 3 count as a written file.
    EXPECT_TRUE(status == 0 || status == 3) << report;
    return out;
  }
  // A password selects PDDocOpenEx with AuthorizeWith and the password as its data; const_cast
  // only meets the void* parameter. With no password, PDDocOpen gets no callback, so only a file
  // whose empty password opens can succeed. On a raise, doc stays nullptr and *outCode holds the
  // error.
  PDDoc Open(const std::string& path, const char* password, QKErrorCode* outCode) {
    PDDoc doc = nullptr;
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    *outCode = CodeRaisedBy([&] {
      doc = password ? PDDocOpenEx(p, nullptr, AuthorizeWith, const_cast<char*>(password), 0)
                     : PDDocOpen(p, nullptr, nullptr, 0);
    });
    // CodeRaisedBy has already caught any raise, so the path is released on success and on failure
    // alike.
    QKFileSysReleasePathName(nullptr, p);
    return doc;
  }
  // A failure is recorded, but nullptr is still returned, so callers must check before use.
  PDDoc MustOpen(const std::string& path, const char* password) {
    QKErrorCode code = 0;
    PDDoc doc = Open(path, password, &code);
    EXPECT_EQ(code, 0) << path << " with " << (password ? password : "no password");
    return doc;
  }
  // Output is named "classic-" plus the sample's file name, so samples with different names never
  // collide.
  std::string Classic(const std::string& sample) {
    std::string out = folder_ + "/classic-" + std::filesystem::path(sample).filename().string();
    EXPECT_TRUE(qpdf_oracle::MakeClassic(CorpusPath("pdf-sample-files/" + sample), out)) << sample;
    return out;
  }
  // A full save into the path, which the document then reads under its new security.
  QKErrorCode SaveSecured(PDDoc doc, const std::string& path) {
    // PDSaveFull rewrites the whole file, which a new key needs. Any raise comes back as the
    // returned code.
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    QKErrorCode code = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull, p, nullptr, nullptr, nullptr); });
    QKFileSysReleasePathName(nullptr, p);
    return code;
  }
};

// qpdf's JSON report of the file's objects, read with the password.
Json QpdfObjects(const std::string& path, const std::string& password, const std::string& streamData) {
  // --decode-level=none keeps qpdf from undoing filters, so "inline" data is the decrypted but
  // still filtered bytes, base64 encoded. --json-key=qpdf limits the report to the object list.
  std::string text = Capture("qpdf --json --json-key=qpdf --json-stream-data=" + streamData +
                             " --decode-level=none --password=" + Quote(password) + " " + Quote(path) + " 2>/dev/null");
  Json all;
  // Unparsable output gives an empty Json. CompareWithQpdf then stops on its ASSERT instead of
  // comparing nothing.
  if (!qpdf_oracle::JsonReader(text).Read(all)) return {};
  const Json* q = all.Get("qpdf");
  // The "qpdf" key holds an array whose second item maps "obj:N G R" to each object. A shorter
  // array yields an empty Json.
  return q && q->items.size() >= 2 ? q->items[1] : Json{};
}

int QpdfPages(const std::string& path, const std::string& password) {
  // stderr is discarded, so a failed run leaves empty text and atoi gives 0 pages.
  return atoi(Capture("qpdf --show-npages --password=" + Quote(password) + " " + Quote(path) + " 2>/dev/null").c_str());
}

// Every object of the document against qpdf's decrypted reading of the file: values, and the
// stream data as stored before its filters (qpdf leaves Length out where it gives the data).
void CompareWithQpdf(PDDoc doc, const std::string& path, const std::string& password) {
  // Two reports: one without stream data for comparing values, one with inline data for comparing
  // stream bytes.
  const Json objects = QpdfObjects(path, password, "none");
  const Json withData = QpdfObjects(path, password, "inline");
  ASSERT_FALSE(objects.members.empty()) << path;
  std::vector<std::string> errors;
  // Wherever qpdf shows a reference, our value must be indirect with the same number and
  // generation; a direct copy of the object fails.
  qpdf_oracle::Comparer comparer(errors, [&](ObxObj v, int number, int generation, const std::string& at) {
    if (!ObxObjIsIndirect(v) || static_cast<int>(ObxObjGetNumber(v)) != number || ObxObjGeneration(v) != generation)
      errors.push_back(at + ": expected the reference " + std::to_string(number));
  });
  ObxDoc* obx = PDDocGetObxDoc(doc);
  int compared = 0, streams = 0;
  for (const Json::Member& m : objects.members) {
    int number = 0, generation = 0;
    // Only keys of the form "obj:N G R" parse to two numbers. Others, such as the trailer, are
    // skipped. For example, "obj:12 0 R" gives number 12 and generation 0.
    if (sscanf(m.first.c_str(), "obj:%d %d R", &number, &generation) != 2) continue;
    ObxObj v = ObxDocGetIndirect(obx, static_cast<uint32_t>(number));
    // A raise inside the comparison becomes one error line, and the loop goes on to the next
    // object.
    QKErrorCode code = CodeRaisedBy([&] { comparer.CompareEntry(v, m.second, m.first); });
    if (code) errors.push_back(m.first + ": raised " + std::to_string(code));
    compared++;
    const Json* entry = withData.Get(m.first);
    const Json* stream = entry ? entry->Get("stream") : nullptr;
    const Json* data = stream ? stream->Get("data") : nullptr;
    // Only objects that are streams here and carry data in qpdf's inline report have their bytes
    // compared.
    if (data == nullptr || ObxObjGetType(v) != ObxTypeStream) continue;
    std::string ours;
    code = CodeRaisedBy([&] {
      QKStm* s = ObxStreamOpenStm(v, 1);
      char buffer[4096];
      // Reads in 4096-byte chunks until a read returns zero or less.
      for (int32_t n; (n = QKStmRead(buffer, 1, sizeof buffer, s)) > 0;) ours.append(buffer, n);
      QKStmClose(s);
    });
    // A raise while reading, or any byte difference, is reported the same way.
    if (code || ours != Base64Decode(data->text)) errors.push_back(m.first + ": stream data differs");
    streams++;
  }
  // More than three objects and at least one stream must be compared, so an empty lookup cannot
  // pass unnoticed.
  EXPECT_GT(compared, 3) << path;
  EXPECT_GT(streams, 0) << path;
  // Only the first eight differences are reported, to keep the output readable.
  for (size_t i = 0; i < errors.size() && i < 8; i++) ADD_FAILURE() << path << ": " << errors[i];
}

TEST_F(Security, FilesQpdfEncryptsOpenWithEitherPasswordAsQpdfDecryptsThem) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  for (int bits : {40, 128}) {
    for (const char* sample : kSamples) {
      SCOPED_TRACE(std::string(sample) + " " + std::to_string(bits));
      // Every sample and key size reuses "secured.pdf", overwriting the previous file.
      std::string secured = Encrypt(Classic(sample), bits, "secured.pdf");
      for (const char* password : {kUser, kOwner}) {
        PDDoc doc = MustOpen(secured, password);
        if (doc == nullptr) continue;
        // The owner has every right; the user those of P (qpdf grants all by default).
        EXPECT_EQ(PDDocGetPermissions(doc), password == kOwner ? 0xFFFFFFFFu : 0xFFFF7FFCu | pdPermOpen);
        EXPECT_EQ(PDDocGetNumPages(doc), QpdfPages(secured, password));
        CompareWithQpdf(doc, secured, password);
        if (password == kUser) {
          // Asked for the owner's right alone, only the owner password is tried; then it adds 0x2.
          EXPECT_EQ(PDDocAuthorize(doc, pdPermSecure, const_cast<char*>(kUser)) & pdPermSecure, 0u);
          // The result is the whole accumulated grant, not just the bit asked for: the user's set
          // plus 0x2.
          EXPECT_EQ(PDDocAuthorize(doc, pdPermSecure, const_cast<char*>(kOwner)), 0xFFFF7FFFu);
        }
        PDDocClose(doc);
      }
      QKErrorCode code = 0;
      // The user password is not empty, so a wrong password and no password both fail with
      // pdErrNeedPassword and leave no document.
      EXPECT_EQ(Open(secured, "not-the-password", &code), nullptr);
      EXPECT_EQ(code, pdErrNeedPassword);
      EXPECT_EQ(Open(secured, nullptr, &code), nullptr);
      EXPECT_EQ(code, pdErrNeedPassword);
    }
  }
}

TEST_F(Security, TheSampleFileOpensWithItsPasswordsOnceRewrittenWithClassicTables) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  const std::string original = CorpusPath("pdf-sample-files/005-libreoffice-writer-password/libreoffice-writer-password.pdf");
  const std::string classic = folder_ + "/005.pdf";
  int status = -1;
  // Supplying the permission password while rewriting keeps qpdf's encryption on the copy.
  // --decode-level=none leaves stream data as stored.
  std::string report = Capture("qpdf --object-streams=disable --decode-level=none --password=permissionpassword " +
                                   Quote(original) + " " + Quote(classic) + " 2>&1",
                               &status);
  ASSERT_TRUE(status == 0 || status == 3) << report;
  // Guards against a copy written without security, which would make the password checks
  // meaningless.
  ASSERT_TRUE(qpdf_oracle::IsEncrypted(classic));
  for (const char* password : {"openpassword", "permissionpassword"}) {
    PDDoc doc = MustOpen(classic, password);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(PDDocGetNumPages(doc), 1);
    // P -1028: the user may not assemble the document.
    if (password[0] == 'o') {
      // -1028 is 0xFFFFFBFC. Clearing 0x8000 gives 0xFFFF7BFC, then the open right is added.
      EXPECT_EQ(PDDocGetPermissions(doc), (static_cast<uint32_t>(-1028) & ~0x8000u) | pdPermOpen);
    }
    CompareWithQpdf(doc, classic, password);
    PDDocClose(doc);
  }
  QKErrorCode code = 0;
  // A third password matches neither entry and is refused like a wrong one.
  EXPECT_EQ(Open(classic, "userpassword", &code), nullptr);
  EXPECT_EQ(code, pdErrNeedPassword);
}

// What qpdf reports of a file's security, with the password.
std::string ShowEncryption(const std::string& path, const std::string& password) {
  return Capture("qpdf --show-encryption --password=" + Quote(password) + " " + Quote(path) + " 2>&1");
}

bool Reports(const std::string& report, const std::string& line) {
  // Requiring the newline after the text means the line must end there. "R = 2" therefore cannot
  // match a longer line, and "...: allowed" cannot match inside "...: not allowed" because the
  // prefix differs.
  return report.find(line + "\n") != std::string::npos;
}

TEST_F(Security, DocumentsSecuredHereOpenInQpdfWithTheirPasswordsAndPermissions) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  // One 40-bit qpdf file is the starting point for every case, so each case begins from the same
  // security.
  std::string secured = Encrypt(Classic(kSamples[2]), 40, "qpdf.pdf");
  struct Case {
    int32_t keyLength;
    const char* user;
    const char* owner;
    uint32_t permissions;
  };
  const Case cases[] = {
      {5, "alpha", "omega", pdPermPrint | pdPermCopy},
      {16, "alpha", "omega", pdPermEdit | pdPermEditNotes},
      {16, "", "omega", pdPermPrint},
      {5, "", "", pdPermCopy},  // no passwords: still the permissions asked for
      // Revision 3's own bits: fill forms, extract for accessibility, assemble, print well.
      {16, "alpha", "omega", pdPermPrint | pdPermEditNotes | 0x100 | 0x400 | 0x800},
      {16, "alpha", "omega", pdPermCopy | 0x200},
  };
  // Numbers the cases, both for the trace and for distinct output names.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Reopened with the owner password for each case, since changing security needs the owner's
    // rights.
    PDDoc doc = MustOpen(secured, kOwner);
    ASSERT_NE(doc, nullptr);
    // A new block from the current handler. Its size field must equal kStdSecurityDataSize, 528.
    auto* block = static_cast<StandardSecurityData*>(PDDocNewSecurityData(doc));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, 528);
    strcpy(block->userPassword, c.user);
    strcpy(block->ownerPassword, c.owner);
    block->permissions = c.permissions;
    // A 5-byte key yields revision 2 and a 16-byte key revision 3, as the report check below
    // expects.
    PDStdSecuritySetKeyLength(block, c.keyLength);
    // Hands the block to the handler. Afterwards the block's password fields must be empty, which
    // the next checks show.
    PDDocSetNewSecurityData(doc, block);
    // The block keeps no password once the handler has taken them.
    EXPECT_EQ(block->userPassword[0], 0);
    EXPECT_EQ(block->ownerPassword[0], 0);
    // 0x3C covers the four rights revision 2 carries. 0xF3C adds 0x100, 0x200, 0x400 and 0x800,
    // which only revision 3 stores.
    const uint32_t chosen = c.keyLength == 5 ? 0x3C : 0xF3C;
    uint32_t granted = 0;
    PDDocGetNewSecurityInfo(doc, &granted);
    // Masking with the revision's bits ignores whatever else the handler fills in.
    EXPECT_EQ(granted & chosen, c.permissions);
    std::string path = folder_ + "/secured-" + std::to_string(n++) + ".pdf";
    ASSERT_EQ(SaveSecured(doc, path), 0);
    // The owner keeps every right over the document.
    EXPECT_EQ(PDDocGetPermissions(doc), 0xFFFFFFFFu);
    std::string check = Capture("qpdf --check --password=" + Quote(c.user) + " " + Quote(path) + " 2>&1");
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    std::string report = ShowEncryption(path, c.user);
    EXPECT_TRUE(Reports(report, c.keyLength == 5 ? "R = 2" : "R = 3")) << report;
    // qpdf's line for each right; revision 2 has no bits of its own for the last four.
    const struct {
      const char* line;
      uint32_t bits;
      bool revision3;
    } rights[] = {{"print low resolution", pdPermPrint, false},
                  {"modify other", pdPermEdit, false},
                  {"extract for any purpose", pdPermCopy, false},
                  {"modify annotations", pdPermEditNotes, false},
                  {"modify forms", 0x100, true},
                  {"extract for accessibility", 0x200, true},
                  {"modify document assembly", 0x400, true},
                  {"print high resolution", pdPermPrint | 0x800, true}};
    for (const auto& right : rights) {
      // Revision 2 has no bits of its own for these rights, so their lines are not checked at
      // 5-byte keys.
      if (right.revision3 && c.keyLength == 5) continue;
      // A right counts as allowed only when every bit in its mask was asked for.
      bool allowed = (c.permissions & right.bits) == right.bits;
      EXPECT_TRUE(Reports(report, std::string(right.line) + ": " + (allowed ? "allowed" : "not allowed"))) << report;
    }
    // Owner-password checks run only when an owner password was given; with both passwords empty
    // there is nothing to tell apart.
    if (*c.owner) {
      EXPECT_TRUE(Reports(ShowEncryption(path, c.owner), "Supplied password is owner password")) << c.owner;
      EXPECT_TRUE(Reports(ShowEncryption(path, "wrong"), "Incorrect password supplied"));
    }
    // The document reads the file it was saved to, under its new key, as qpdf does.
    CompareWithQpdf(doc, path, c.user);
    PDDocClose(doc);
    // And opens again with the passwords it was given.
    doc = MustOpen(path, *c.user ? c.user : nullptr);
    if (doc) {
      EXPECT_EQ(PDDocGetPermissions(doc) & chosen, c.permissions);
      auto* data = static_cast<StandardSecurityData*>(PDDocGetSecurityData(doc));
      // Expected flags: a user password is reported only if one was set. An owner password is
      // reported when either password was set, as with user "" and owner "omega".
      EXPECT_EQ(data->hasUserPassword, *c.user ? 1 : 0);
      EXPECT_EQ(data->hasOwnerPassword, *c.owner || *c.user ? 1 : 0);
      PDDocClose(doc);
    }
    // Skipped when there is no owner password, or when it equals the user's and would open as the
    // user.
    if (*c.owner && strcmp(c.owner, c.user) != 0) {
      // Where the empty password opens the document, the owner's is asked for afterwards.
      doc = MustOpen(path, c.owner);
      ASSERT_NE(doc, nullptr);
      if (!*c.user) {
        // After an open with the empty user password, authorizing with the owner's password must
        // raise the grant to every bit.
        EXPECT_EQ(PDDocAuthorize(doc, pdPermOpen, const_cast<char*>(c.owner)), 0xFFFFFFFFu);
      }
      EXPECT_EQ(PDDocGetPermissions(doc), 0xFFFFFFFFu);
      PDDocClose(doc);
    }
  }
}

// A document that gains security through "Standard" (registered, so that a document without
// security may name it) has the permissions it was given, fewer as well as more.
TEST_F(Security, AGivenSecurityGrantsWhatWasAskedAndSavesTakeRightsAway) {
  ASSERT_QPDF();
  // Registering the built-in handler under "Standard" is what lets a new document name it;
  // unregistered, the lookup fails, as a later test shows.
  PDRegisterCryptHandler(PDStdCryptHandler(), "Standard", "Standard");
  PDDoc doc = PDDocCreate();
  PDDocSetNewCryptHandler(doc, QKAtomFromString("Standard"));
  auto* fresh = static_cast<StandardSecurityData*>(PDDocGetNewSecurityData(doc));
  ASSERT_NE(fresh, nullptr);
  // A new document's security data starts with neither password flag set.
  EXPECT_EQ(fresh->hasUserPassword, 0);
  EXPECT_EQ(fresh->hasOwnerPassword, 0);
  int n = 0;
  // The list narrows the rights, then swaps them for others, so each save must take away as well
  // as grant.
  const uint32_t given[] = {pdPermPrint | pdPermCopy, pdPermPrint, pdPermEdit | pdPermEditNotes};
  for (uint32_t asked : given) {
    SCOPED_TRACE(asked);
    // No password is set, so each saved file opens with the empty password, as ShowEncryption's ""
    // assumes.
    auto* block = static_cast<StandardSecurityData*>(PDDocNewSecurityData(doc));
    block->permissions = asked;
    PDDocSetNewSecurityData(doc, block);
    std::string path = folder_ + "/given-" + std::to_string(n++) + ".pdf";
    ASSERT_EQ(SaveSecured(doc, path), 0);
    // Only the four revision-2 bits are compared. pdPermSecure stays set because the creator of
    // the document is its owner.
    EXPECT_EQ(PDDocGetPermissions(doc) & 0x3C, asked);
    EXPECT_EQ(PDDocGetPermissions(doc) & pdPermSecure, static_cast<uint32_t>(pdPermSecure));
    std::string report = ShowEncryption(path, "");
    EXPECT_TRUE(Reports(report, std::string("print low resolution: ") + (asked & pdPermPrint ? "allowed" : "not allowed")))
        << report;
    EXPECT_TRUE(Reports(report, std::string("extract for any purpose: ") + (asked & pdPermCopy ? "allowed" : "not allowed")))
        << report;
    EXPECT_TRUE(Reports(report, std::string("modify other: ") + (asked & pdPermEdit ? "allowed" : "not allowed")))
        << report;
  }
  PDDocClose(doc);
}

TEST_F(Security, ASaveWithoutAHandlerRemovesTheSecurityAndLeavesTheDocumentClean) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  std::string secured = Encrypt(Classic(kSamples[1]), 128, "qpdf.pdf");
  PDDoc doc = MustOpen(secured, kUser);
  ASSERT_NE(doc, nullptr);
  // Changing the security needs the owner's rights.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSetNewCryptHandler(doc, QKAtomNone); }), pdErrOpNotPermitted);
  PDDocClose(doc);
  doc = MustOpen(secured, kOwner);
  ASSERT_NE(doc, nullptr);
  PDDocSetNewCryptHandler(doc, QKAtomNone);
  EXPECT_EQ(PDDocGetNewCryptHandler(doc), QKAtomNone);
  EXPECT_EQ(PDDocGetNewSecurityData(doc), nullptr);
  // Non-null and negative starting values prove PDDocPrepareSecurityForSave writes both outputs,
  // and sets them to null and 0 when there is no handler.
  uint8_t* key = reinterpret_cast<uint8_t*>(1);
  int32_t length = -1;
  // Dropping security must not mark the document dirty, before or after preparing the save.
  EXPECT_FALSE(ObxDocIsDirty(doc->obxDoc));
  PDDocPrepareSecurityForSave(doc, &key, &length);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(length, 0);
  // Preparing without a handler removes the Encrypt dictionary, leaving a null object.
  EXPECT_EQ(ObxObjGetType(ObxDocGetEncryptDict(doc->obxDoc)), ObxTypeNull);
  EXPECT_FALSE(ObxDocIsDirty(doc->obxDoc));
  std::string plain = folder_ + "/plain.pdf";
  ASSERT_EQ(SaveSecured(doc, plain), 0);
  EXPECT_FALSE(qpdf_oracle::IsEncrypted(plain));
  // After the plain save, the document holds no security data.
  EXPECT_EQ(PDDocGetSecurityData(doc), nullptr);
  CompareWithQpdf(doc, plain, "");
  PDDocClose(doc);
}

// Saving again what was read writes the Encrypt dictionary as it stands.
TEST_F(Security, AnUnchangedSecurityPutsNoEntryIntoItsDictionary) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  for (int bits : {40, 128}) {
    PDDoc doc = MustOpen(Encrypt(Classic(kSamples[0]), bits, "qpdf.pdf"), kOwner);
    ASSERT_NE(doc, nullptr);
    ObxObj encrypt = ObxDocGetEncryptDict(doc->obxDoc);
    std::vector<std::pair<ObxObj, ObxObj>> before;
    // Snapshot of every key and value handle, compared one by one after the save is prepared.
    ObxObjEnum(encrypt, [](ObxObj key, ObxObj value, void* list) -> QKBool {
      static_cast<std::vector<std::pair<ObxObj, ObxObj>>*>(list)->emplace_back(key, value);
      return 1;
    }, &before);
    uint8_t* key = nullptr;
    int32_t length = 0;
    PDDocPrepareSecurityForSave(doc, &key, &length);
    // The key length in bytes is the bit count over 8: 40 gives 5 and 128 gives 16.
    EXPECT_EQ(length, bits / 8);
    ObxObj after = ObxDocGetEncryptDict(doc->obxDoc);
    // The same handle, not equal content: the dictionary object is neither replaced nor rewritten.
    EXPECT_TRUE(after.a == encrypt.a && after.b == encrypt.b);
    for (const auto& [name, value] : before) {
      ObxObj now = ObxDictGet(after, ObxNameValue(name));
      EXPECT_TRUE(now.a == value.a && now.b == value.b) << QKAtomGetString(ObxNameValue(name));
    }
    // The key from PDDocPrepareSecurityForSave is handed back with its length.
    PDDocReleaseSaveKey(doc, &key, length);
    PDDocClose(doc);
  }
}

// An incremental section extends the file under the document's own key; a save that would
// change the key must be full.
TEST_F(Security, AnIncrementalSaveEnciphersWithTheDocumentsKey) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  std::string secured = Encrypt(Classic(kSamples[1]), 128, "qpdf.pdf");
  PDDoc doc = MustOpen(secured, kOwner);
  ASSERT_NE(doc, nullptr);
  // 16 is the length of "Appended (title)". The parentheses require escaping in the enciphered
  // string.
  PDDocSetInfo(doc, "Title", "Appended (title)", 16);
  uint8_t* key = nullptr;
  int32_t length = 0;
  PDDocPrepareSecurityForSave(doc, &key, &length);
  ASSERT_EQ(length, 16);
  // Save parameters carrying the document's own key and length.
  ObxSaveParams params{sizeof params, nullptr, key, length, nullptr, nullptr};
  // Another key would leave the old objects under the old one: refused.
  uint8_t other[16] = {1};
  ObxSaveParams changed{sizeof changed, nullptr, other, 16, nullptr, nullptr};
  // The document's file, open for appending, as the document's save reopens it.
  QKPathName p = QKPathFromPlatformPath(secured.c_str());
  QKFile* file = nullptr;
  // Read and write access lets the incremental section be appended to the same file.
  ASSERT_EQ(QKFileSysOpenFile(nullptr, p, kQKFileRead | kQKFileWrite, &file), 0);
  QKFileSysReleasePathName(nullptr, p);
  // The changed key is refused with obxErrNeedFullSave, and the document's own key is then
  // accepted on the same file.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToFile(doc->obxDoc, file, 0, &changed); }), obxErrNeedFullSave);
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToFile(doc->obxDoc, file, 0, &params); }), 0);
  QKFileClose(file);
  PDDocReleaseSaveKey(doc, &key, length);
  // Appending keeps the file's security at revision 3.
  EXPECT_NE(ShowEncryption(secured, kUser).find("R = 3"), std::string::npos);
  CompareWithQpdf(doc, secured, kUser);
  PDDocClose(doc);
  doc = MustOpen(secured, kUser);
  ASSERT_NE(doc, nullptr);
  char text[32] = {};
  // The title must return as the 16 bytes written, read back through the user's key.
  EXPECT_EQ(PDDocGetInfo(doc, "Title", text, sizeof text), 16);
  EXPECT_STREQ(text, "Appended (title)");
  PDDocClose(doc);
}

// V 0 keys every object as V 1 does; V 3 (unpublished) and AES (V 4) are refused. An Encrypt
// dictionary in the trailer itself serves as one of its own.
TEST_F(Security, KeyVersionsZeroAndOneOpenAndLaterOnesAreRefused) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  // An empty user password lets the edited copies open without one.
  const std::string secured = Encrypt(Classic(kSamples[0]), 40, "rc4.pdf", "", kOwner);
  std::string bytes = ScratchFolder::Contents(secured);
  ASSERT_NE(bytes.find("/V 1"), std::string::npos);
  for (const char* version : {"/V 0", "/V 3"}) {
    std::string edited = bytes;
    // Both the old text and its replacements are four bytes long, so the file's byte offsets stay
    // valid.
    edited.replace(edited.find("/V 1"), 4, version);
    const std::string path = folder_ + "/version.pdf";
    ScratchFolder::Put(path, edited);
    QKErrorCode code = 0;
    PDDoc opened = Open(path, nullptr, &code);
    // version[3] is the digit after "/V ".
    if (version[3] == '0') {
      ASSERT_EQ(code, 0);
      // qpdf reads no V 0: the file it judges is the one with V 1, all else the same.
      ObxObj encrypt = ObxDocGetEncryptDict(opened->obxDoc);
      // Setting V back to 1 in memory makes the document match the file qpdf can read.
      ObxDictPut(encrypt, QKAtomFromString("V"), ObxNewInteger(opened->obxDoc, 0, 1));
      CompareWithQpdf(opened, secured, "");
      PDDocClose(opened);
    } else {
      // V 3 is refused with pdErrOldEncryption, the same code AES gets below.
      EXPECT_EQ(code, pdErrOldEncryption);
    }
  }
  // The Encrypt dictionary written into the trailer itself serves as well.
  size_t reference = bytes.rfind("/Encrypt ");
  ASSERT_NE(reference, std::string::npos);
  // Nine characters past "/Encrypt " begins the object number, which atoi reads, for example 7.
  int number = atoi(bytes.c_str() + reference + 9);
  size_t body = bytes.find(std::to_string(number) + " 0 obj");
  ASSERT_NE(body, std::string::npos);
  // The dictionary text runs from the object's first "<<" to the first ">>" after it.
  size_t open = bytes.find("<<", body), close = bytes.find(">>", open);
  std::string inlined = bytes;
  // Replaces everything from the number through "R" with the dictionary text. The trailer follows
  // the cross-reference table, so the offsets it and startxref hold stay valid.
  inlined.replace(reference + 9, bytes.find('R', reference) + 1 - (reference + 9), bytes.substr(open, close + 2 - open));
  const std::string inlinePath = folder_ + "/inline.pdf";
  ScratchFolder::Put(inlinePath, inlined);
  PDDoc opened = MustOpen(inlinePath, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(ObxDocGetEncryptDict(opened->obxDoc), QKAtomFromString("R"))), 2);
  // Reading an inline Encrypt dictionary must not mark the document changed.
  EXPECT_FALSE(ObxDocIsDirty(opened->obxDoc));
  CompareWithQpdf(opened, inlinePath, "");
  PDDocClose(opened);
  QKErrorCode code = 0;
  // AES at 128 bits; the leading space is needed, as Encrypt appends the method as is.
  std::string aes = Encrypt(Classic(kSamples[0]), 128, "aes.pdf", kUser, kOwner, " --use-aes=y");
  EXPECT_EQ(Open(aes, kUser, &code), nullptr);
  EXPECT_EQ(code, pdErrOldEncryption);
}

// A handler that counts its calls and grants what the data names.
int gAuthorizeCalls;
// The data pointer itself is the grant, so a caller can ask for any bits by passing them as a
// pointer. Null data grants only the open right.
uint32_t CountingAuthorize(PDDoc, void* data, uint32_t) {
  gAuthorizeCalls++;
  return data ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)) : pdPermOpen;
}

TEST_F(Security, HandlersRegisterByNameAndOnlyRC4MethodsOpen) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  PDCryptHandler handler{};
  handler.size = sizeof handler;
  handler.authorize = CountingAuthorize;
  PDCryptHandler tooSmall = handler;
  // One byte below the minimum size is refused with genErrBadParm.
  tooSmall.size = PDCryptHandlerMinSize - 1;
  EXPECT_EQ(CodeRaisedBy([&] { PDRegisterCryptHandler(&tooSmall, "Small", "Small"); }), genErrBadParm);
  const std::string secured = Encrypt(Classic(kSamples[0]), 40, "rc4.pdf");
  // Without a registration, "Standard" is the built-in handler, found on open only.
  PDDoc created = PDDocCreate();
  // Before any registration, a new document cannot name "Standard", and calls that need a handler
  // raise pdErrNeedCryptHandler.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSetNewCryptHandler(created, QKAtomFromString("Standard")); }), pdErrNoCryptHandler);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocAuthorize(created, pdPermOpen, nullptr); }), pdErrNeedCryptHandler);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocNewSecurityData(created); }), pdErrNeedCryptHandler);
  uint32_t info = 0;
  PDDocGetNewSecurityInfo(created, &info);
  // With no handler, the new security info is 0xFFFFFFFC.
  EXPECT_EQ(info, 0xFFFFFFFCu);
  // Registered with the handler itself as client data, which the open document later reports.
  EXPECT_NE(PDRegisterCryptHandlerEx(&handler, "Standard", "Counting", &handler), nullptr);
  // Reusing either name, "Counting" in the second call or "Standard" in the first, raises
  // pdModErrDuplicateCryptName, so both names must be unique.
  EXPECT_EQ(CodeRaisedBy([&] { PDRegisterCryptHandler(&handler, "Other", "Counting"); }), pdModErrDuplicateCryptName);
  EXPECT_EQ(CodeRaisedBy([&] { PDRegisterCryptHandler(&handler, "Standard", "Other"); }), pdModErrDuplicateCryptName);
  EXPECT_NE(PDRegisterCryptHandler(&handler, "Other", "Other"), nullptr);
  PDDocSetNewCryptHandler(created, QKAtomFromString("Standard"));
  EXPECT_EQ(PDDocGetNewCryptHandler(created), QKAtomFromString("Standard"));
  // This handler gives no new security data, so the call returns null instead of raising.
  EXPECT_EQ(PDDocNewSecurityData(created), nullptr);
  PDDocClose(created);
  // A registered "Standard" comes before the built-in one; its grants accumulate.
  gAuthorizeCalls = 0;
  // The registered "Standard" opens the file with one call and no password, granting only the open
  // right.
  PDDoc doc = MustOpen(secured, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(gAuthorizeCalls, 1);
  EXPECT_EQ(PDDocGetCryptHandlerClientData(doc), &handler);
  EXPECT_EQ(PDDocGetPermissions(doc), static_cast<uint32_t>(pdPermOpen));
  // Each authorize adds the bits passed as data to those already held: open plus print, then also
  // edit.
  EXPECT_EQ(PDDocAuthorize(doc, pdPermPrint, reinterpret_cast<void*>(uintptr_t{pdPermPrint})),
            static_cast<uint32_t>(pdPermOpen | pdPermPrint));
  EXPECT_EQ(PDDocAuthorize(doc, pdPermEdit, reinterpret_cast<void*>(uintptr_t{pdPermEdit})),
            static_cast<uint32_t>(pdPermOpen | pdPermPrint | pdPermEdit));
  PDDocClose(doc);
  // A filter that no handler has is refused.
  std::string bytes = ScratchFolder::Contents(secured);
  QKErrorCode code = 0;
  // "/Nonesuch" has the nine characters of "/Standard", so offsets stay valid.
  bytes.replace(bytes.find("/Standard"), 9, "/Nonesuch");
  const std::string unknown = folder_ + "/unknown.pdf";
  ScratchFolder::Put(unknown, bytes);
  EXPECT_EQ(Open(unknown, kUser, &code), nullptr);
  EXPECT_EQ(code, pdErrNoCryptHandler);
}

// The earlier form: Owner, User and Perms, keys from the bare password, the permissions in
// an enciphered block.
std::string EarlyEntries(const std::string& user, const std::string& owner, const std::string& permsEntry,
                         uint8_t documentKey[5]) {
  auto md5 = [](const std::string& s, uint8_t out[16]) {
    QKMD5Context c;
    QKMD5Init(&c);
    QKMD5Update(&c, s.data(), s.size());
    QKMD5Final(out, &c);
  };
  // Thirty-two fixed bytes, enciphered under the user key to make the User entry.
  static const uint8_t kPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                   0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                   0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
  // Only ownerEntry is zero-filled. Its first five bytes receive the user key, and the rest stay
  // zero before enciphering.
  uint8_t userKey[16], ownerKey[16], userEntry[32], ownerEntry[32] = {};
  md5(user, userKey);
  md5(owner, ownerKey);
  // The document key is the first five bytes of the MD5 of the bare user password, with no padding
  // or salt.
  memcpy(documentKey, userKey, 5);
  ObxCryptBytes(kPad, 32, userEntry, userKey, 5);
  memcpy(ownerEntry, userKey, 5);
  // Owner is those 32 bytes enciphered under the first five bytes of the owner password's MD5.
  ObxCryptBytes(ownerEntry, 32, ownerEntry, ownerKey, 5);
  auto hex = [](const uint8_t* b, int n) {
    std::string s = "<";
    char two[3];
    // Two lowercase hex digits per byte; size 3 leaves room for snprintf's terminator.
    for (int i = 0; i < n; i++) snprintf(two, 3, "%02x", b[i]), s += two;
    return s + ">";
  };
  // /R 1 is always written, and the Perms text is inserted verbatim, whether an integer or a hex
  // string.
  return "<< /Filter /Standard /R 1 /Owner " + hex(ownerEntry, 32) + " /User " + hex(userEntry, 32) + " /Perms " +
         permsEntry + " >>";
}

TEST_F(Security, TheEarlierFormOpensAndIsSavedWithAPermissionsBlock) {
  ASSERT_QPDF();
  // Filled by EarlyEntries with the document key that the Perms integer is enciphered under.
  uint8_t key[5];
  // Revision 0: the permissions as an enciphered integer.
  const uint32_t p = 0xFFFFFFC4;  // print only
  // The permissions split into little-endian bytes before enciphering.
  uint8_t stored[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                       static_cast<uint8_t>(p >> 24)};
  // Called only for the key; the returned dictionary text is discarded.
  EarlyEntries("early", "earlier", "0", key);
  ObxCryptBytes(stored, 4, stored, key, 5);
  // Reassembles the enciphered bytes little-endian. The top byte is widened to unsigned before its
  // shift of 24.
  int32_t perms = static_cast<int32_t>(stored[0] | stored[1] << 8 | stored[2] << 16 | static_cast<uint32_t>(stored[3]) << 24);
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.Object(4, EarlyEntries("early", "earlier", std::to_string(perms), key));
  b.Section("/Root 1 0 R /Encrypt 4 0 R", true);
  const std::string path = folder_ + "/early.pdf";
  ScratchFolder::Put(path, b.Text());
  PDDoc doc = MustOpen(path, "early");
  ASSERT_NE(doc, nullptr);
  // The enciphered integer must decode to p, with bit 0x8000 cleared and the open right added.
  EXPECT_EQ(PDDocGetPermissions(doc), (p & ~0x8000u) | pdPermOpen);
  auto* data = static_cast<StandardSecurityData*>(PDDocGetSecurityData(doc));
  EXPECT_EQ(data->hasUserPassword, 1);
  EXPECT_EQ(data->hasOwnerPassword, 1);
  const std::string saved = folder_ + "/early-saved.pdf";
  ASSERT_EQ(SaveSecured(doc, saved), 0);
  ObxObj encrypt = ObxDocGetEncryptDict(doc->obxDoc);
  // The revision is kept at 1, while Perms becomes an eight-byte enciphered string.
  EXPECT_EQ(ObxIntegerValue(ObxDictGet(encrypt, QKAtomFromString("R"))), 1);
  ObxObj block = ObxDictGet(encrypt, QKAtomFromString("Perms"));
  ASSERT_EQ(ObxObjGetType(block), ObxTypeString);
  int32_t length = 0;
  ObxStringValue(block, &length);
  EXPECT_EQ(length, 8);
  PDDocClose(doc);
  for (const char* password : {"early", "earlier"}) {
    doc = MustOpen(saved, password);
    ASSERT_NE(doc, nullptr);
    // password[5] is 'r' for "earlier" and the terminator for "early", so only the owner password
    // gets every right.
    EXPECT_EQ(PDDocGetPermissions(doc), password[5] ? 0xFFFFFFFFu : (p & ~0x8000u) | pdPermOpen);
    PDDocClose(doc);
  }
  // A revision-1 block that fails its marker is refused as a malformed dictionary.
  uint8_t badBlock[8] = {0x3c, 0x03, 'X', 'x', 0xc4, 0xff, 0xff, 0xff};
  // The malformed block is enciphered under the same document key, so it decodes but fails its
  // check.
  ObxCryptBytes(badBlock, 8, badBlock, key, 5);
  std::string hex = "<";
  char two[3];
  for (uint8_t byte : badBlock) snprintf(two, 3, "%02x", byte), hex += two;
  PdfBuilder bad;
  bad.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  bad.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  bad.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // hex already holds "<" and sixteen digits, and the ">" closes the string.
  bad.Object(4, EarlyEntries("early", "earlier", hex + ">", key));
  bad.Section("/Root 1 0 R /Encrypt 4 0 R", true);
  ScratchFolder::Put(path, bad.Text());
  QKErrorCode code = 0;
  EXPECT_EQ(Open(path, "early", &code), nullptr);
  EXPECT_EQ(code, static_cast<QKErrorCode>(0x20030030));
}

// The free procedure of the installed memory procedures keeps a copy of every block freed.
std::vector<std::string>* gFreed;
void* KeepAllocate(void*, size_t size) { return malloc(size); }
void* KeepResize(void*, void* block, size_t size) { return realloc(block, size); }
void KeepFree(void*, void* block) {
  // Copies the whole usable size before free, which may exceed the size requested, so secrets
  // anywhere in the block are seen.
  if (gFreed && block) gFreed->emplace_back(static_cast<const char*>(block), malloc_usable_size(block));
  free(block);
}
// A constant 1 << 30 bytes is reported available.
size_t KeepAvailable(void*) { return size_t{1} << 30; }

std::string FromHex(const std::string& hex) {
  std::string out;
  // Reads two digits at a time; a trailing odd digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

std::string KeyOf(const std::string& path, const std::string& password) {
  std::string report = Capture("qpdf --show-encryption-key --show-encryption --password=" + Quote(password) + " " +
                               Quote(path) + " 2>&1");
  size_t at = report.find("Encryption key = ");
  if (at == std::string::npos) return {};
  // 17 is the length of "Encryption key = ", where the hex key begins.
  at += 17;
  return FromHex(report.substr(at, report.find('\n', at) - at));
}

size_t Holding(const std::vector<std::string>& blocks, const std::string& secret) {
  size_t n = 0;
  // Each block counts once, however many times it holds the secret.
  for (const std::string& b : blocks) n += b.find(secret) != std::string::npos;
  return n;
}

TEST_F(Security, PasswordsAndKeysAreWipedBeforeTheirMemoryIsFreed) {
  ASSERT_QPDF();
  PdfBuilder b;
  b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  // Length 9 matches "BT ET q Q".
  b.Object(4, "<< /Length 9 >>\nstream\nBT ET q Q\nendstream");
  b.Object(5, "<< /Title (A title to encipher) >>");
  b.Section("/Root 1 0 R /Info 5 0 R", true);
  const std::string plain = folder_ + "/plain.pdf";
  ScratchFolder::Put(plain, b.Text());
  const std::string secured = Encrypt(plain, 128, "secured.pdf", "first-user-secret", "first-owner-secret");
  // qpdf's key for the first password, checked for later among the freed blocks.
  const std::string oldKey = KeyOf(secured, "first-user-secret");
  ASSERT_EQ(oldKey.size(), 16u);
  std::vector<std::string> freed;
  gFreed = &freed;
  // Installed after the qpdf run and before opening, so every block the library frees while
  // handling the document is copied.
  QKSetMemProcs(KeepAllocate, KeepResize, KeepFree, KeepAvailable, nullptr);
  const std::string saved = folder_ + "/saved.pdf";
  PDDoc doc = MustOpen(secured, "first-owner-secret");
  ASSERT_NE(doc, nullptr);
  // No block the library hands out holds a password, in its public part or its own.
  const std::string blocks[] = {
      std::string(static_cast<const char*>(PDDocGetSecurityData(doc)), sizeof(StdSecurity))};
  EXPECT_EQ(Holding({blocks[0]}, "first-user-secret"), 0u);
  EXPECT_EQ(Holding({blocks[0]}, "first-owner-secret"), 0u);
  auto* fresh = static_cast<StandardSecurityData*>(PDDocNewSecurityData(doc));
  strcpy(fresh->userPassword, "second-user-secret");
  strcpy(fresh->ownerPassword, "second-owner-secret");
  fresh->permissions = pdPermPrint;
  PDStdSecuritySetKeyLength(fresh, 16);
  PDDocSetNewSecurityData(doc, fresh);
  // Once handed to the handler, the new block must no longer hold the user password.
  EXPECT_EQ(Holding({std::string(reinterpret_cast<const char*>(fresh), sizeof(StdSecurity))}, "second-user-secret"), 0u);
  EXPECT_EQ(SaveSecured(doc, saved), 0);
  // 19 is the length of "A title to encipher", read back after the save under the new key.
  EXPECT_EQ(PDDocGetInfo(doc, "Title", nullptr, 0), 19);
  PDDocClose(doc);
  // Restored before more of this test allocates, so only the library's frees are kept.
  QKResetMemProcs();
  gFreed = nullptr;
  const std::string newKey = KeyOf(saved, "second-user-secret");
  ASSERT_EQ(newKey.size(), 16u);
  // More than 50 freed blocks shows the open, save and close were all observed.
  EXPECT_GT(freed.size(), 50u);
  // Neither password from either round, nor the old or new key, may appear in any freed block.
  for (const std::string& secret : {std::string("first-user-secret"), std::string("first-owner-secret"),
                                    std::string("second-user-secret"), std::string("second-owner-secret"), oldKey,
                                    newKey})
    EXPECT_EQ(Holding(freed, secret), 0u) << "a freed block held " << secret;
}

TEST_F(Security, SecuredDocumentsSaveLinearizedUnderTheirKeys) {
  ASSERT_QPDF();
  SKIP_WITHOUT_CORPUS();
  const std::string source = Classic(kSamples[1]);
  auto text = [](const std::string& path) {
    // pdftotext writes to standard output ("-") with the user password, so the texts can be
    // compared as strings.
    return Capture("pdftotext -upw " + Quote(kUser) + " " + Quote(path) + " - 2>&1");
  };
  for (int bits : {40, 128}) {
    SCOPED_TRACE(bits);
    const std::string secured = Encrypt(source, bits, "lin-source-" + std::to_string(bits) + ".pdf");
    PDDoc doc = MustOpen(secured, kUser);
    ASSERT_NE(doc, nullptr);
    const std::string path = folder_ + "/linear-" + std::to_string(bits) + ".pdf";
    QKPathName p = QKPathFromPlatformPath(path.c_str());
    EXPECT_EQ(
        CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveLinearized | PDSaveCopy, p, nullptr, nullptr, nullptr); }),
        0);
    QKFileSysReleasePathName(nullptr, p);
    PDDocClose(doc);
    // The shared suffix for qpdf's linearization and syntax checks.
    const std::string password = " --password=" + Quote(kUser) + " " + Quote(path) + " 2>&1";
    std::string linear = Capture("qpdf --check-linearization" + password);
    EXPECT_NE(linear.find("no linearization errors"), std::string::npos) << linear;
    std::string check = Capture("qpdf --check" + password);
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    // Key size sets the revision: 40 bits give R 2 and 128 bits give R 3.
    EXPECT_TRUE(Reports(ShowEncryption(path, kUser), bits == 40 ? "R = 2" : "R = 3"));
    // The pages' text reads as it did: every stream was enciphered under its new number.
    const std::string words = text(secured);
    // More than 100 characters, so an empty extraction cannot pass as equal.
    EXPECT_GT(words.size(), 100u) << words;
    EXPECT_EQ(text(path), words);
  }
}

}  // namespace
