/*
 * Checks how actions are read from and stored into PDF objects: which values count as actions,
 * their subtype, destination and file spec, how they are placed under a dictionary's A or Dest
 * key, and how GoTo and GoToR actions are made from destinations. Each test writes a small
 * two-page document with `Write`, opens it through the `DocumentFiles` fixture, reads catalog
 * entries with `Entry` and closes what it opened. The last test fails memory at every step of
 * making a remote action and checks that an incremental save then holds none of it.
 */
#include "doclib/include/pd_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doclib/document/interactive/action_dict.h"
#include "doclib/include/pd_dest.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/support/core/atom_names.h"
#include "doclib/tests/document_files.h"
#include "doclib/tests/limited_memory.h"
#include "testing/pdf_builder.h"

namespace {

// Fixture whose documents carry the values under test as extra catalog entries, so each case is
// one key of the catalog.
class Actions : public DocumentFiles {
 protected:
  // Two pages; the catalog holds `catalog`.
  std::string Write(const std::string& name, const std::string& catalog = "") {
    PdfBuilder b;
    // `catalog` is pasted into the catalog dictionary as raw text, so it must be well-formed
    // dictionary entries.
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    b.Section("/Root 1 0 R", true);
    return Put(name, b.Text());
  }
  // Looks up `key` in the catalog; a key that is absent yields whatever `ObxDictGet` returns for a
  // missing entry, which the "Missing" case relies on.
  ObxObj Entry(PDDoc doc, const char* key) { return ObxDictGet(PDDocGetCatalog(doc), QKAtomFromString(key)); }
};

TEST_F(Actions, ValiditySubtypeAndDestinationOfEachKind) {
  PDDoc doc = Open(Write("kinds.pdf",
                         "/Name /Chapter /Str (chapter) /Arr [3 0 R /Fit] /NoS << /D /x >> /SStr << /S (GoTo) >> "
                         "/Remote << /S /GoToR /F (other.pdf) /D [0 /Fit] >> /Int 5"));
  ASSERT_NE(doc, nullptr);
  // Each row gives a catalog key, whether it must count as an action and the subtype it must
  // report. A bare name, string or array is a destination and reads as GoTo. A dictionary without
  // /S, or a number, is not an action. A dictionary whose /S is a string is valid but has no
  // subtype.
  struct Case {
    const char* key;
    bool valid;
    QKAtom subtype;
  } cases[] = {{"Name", true, kQKAtomGoTo},   {"Str", true, kQKAtomGoTo},    {"Arr", true, kQKAtomGoTo},
               {"NoS", false, QKAtomNone},    {"SStr", true, QKAtomNone},    {"Remote", true, kQKAtomGoToR},
               {"Int", false, QKAtomNone},    {"Missing", false, QKAtomNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ObxObj value = Entry(doc, c.key);
    EXPECT_EQ(PDActionIsValid(value) != 0, c.valid);
    EXPECT_EQ(PDActionGetSubtype(value), c.subtype);
    // Only invalid values make the conversion raise, and then always with `pdErrBadAction`.
    EXPECT_EQ(CodeRaisedBy([&] { PDActionFromObxObj(value); }), c.valid ? 0 : pdErrBadAction);
    // `PDActionGetObxObj` hands back a valid value unchanged in type, and a null for an invalid
    // one.
    EXPECT_EQ(ObxObjGetType(PDActionGetObxObj(value)), c.valid ? ObxObjGetType(value) : ObxTypeNull);
  }
  ObxObj name = Entry(doc, "Name");
  // A destination stored directly as an action is its own destination.
  EXPECT_TRUE(PDActionEqual(PDActionGetDest(name), name));
  EXPECT_EQ(CodeRaisedBy([&] { PDActionGetFileSpec(name); }), obxErrExpectedDict);
  ObxObj remote = Entry(doc, "Remote");
  EXPECT_EQ(ObxObjGetType(PDActionGetDest(remote)), ObxTypeArray);
  char path[32];
  PDFileSpecGetDIPath(PDActionGetFileSpec(remote), path, sizeof path);
  EXPECT_STREQ(path, "other.pdf");
  // The /S string action has no /D, so its destination reads as null.
  EXPECT_EQ(ObxObjGetType(PDActionGetDest(Entry(doc, "SStr"))), ObxTypeNull);
  PDDocClose(doc);
}

TEST_F(Actions, StoredUnderAOrDestNeverBoth) {
  PDDoc doc = Open(Write("stored.pdf", "/Link << /A << /S /URI >> /Dest /Old >> /Str (s)"));
  ASSERT_NE(doc, nullptr);
  ObxObj link = Entry(doc, "Link");
  // The dictionary carries both /A and /Dest; getting the name back shows /Dest is read first.
  EXPECT_EQ(ObxObjGetType(PDActionGetFromDict(link)), ObxTypeName);  // Dest first
  ObxObj array = PDViewDestCreate(doc, PDDocAcquirePage(doc, 0), kQKAtomFit, nullptr, 0);
  // Storing a destination array takes the /A entry away so the dictionary never holds both keys.
  PDActionSetInDict(link, array);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomA));
  EXPECT_EQ(ObxObjGetType(ObxDictGet(link, kQKAtomDest)), ObxTypeArray);
  PDAction go = PDActionNew(doc, kQKAtomGoTo);
  PDActionSetInDict(link, go);
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomDest));
  EXPECT_TRUE(PDActionEqual(PDActionGetFromDict(link), go));
  // A string is no action; the failed store must leave the earlier /A in place, as the next line
  // checks.
  EXPECT_EQ(CodeRaisedBy([&] { PDActionSetInDict(link, Entry(doc, "Str")); }), pdErrBadAction);
  EXPECT_TRUE(PDActionEqual(ObxDictGet(link, kQKAtomA), go));
  // Storing null removes both keys.
  PDActionSetInDict(link, ObxNewNull());
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomA));
  EXPECT_FALSE(ObxDictKnown(link, kQKAtomDest));
  EXPECT_EQ(ObxObjGetType(PDActionGetFromDict(link)), ObxTypeNull);
  EXPECT_EQ(CodeRaisedBy([&] { PDActionGetFromDict(ObxNewNull()); }), pdErrBadAction);
  PDDocClose(doc);
}

TEST_F(Actions, MadeFromDestinationsOfThisAndOtherDocuments) {
  PDDoc doc = Open(Write("from.pdf"));
  std::string otherPath = Write("to.pdf");
  PDDoc other = Open(otherPath);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(other, nullptr);
  PDPage page = PDDocAcquirePage(doc, 1);
  PDViewDest here = PDViewDestCreate(doc, page, kQKAtomFit, nullptr, 0);
  // The destination and the action belong to one document, so a GoTo without a file entry results.
  PDAction go = PDActionNewFromDest(doc, here, doc);
  EXPECT_EQ(PDActionGetSubtype(go), kQKAtomGoTo);
  EXPECT_FALSE(ObxDictKnown(go, kQKAtomF));
  EXPECT_TRUE(ObxObjEqual(PDActionGetDest(go), here));
  // Two actions built from equal destinations are still distinct objects, so `PDActionEqual` tells
  // them apart.
  EXPECT_FALSE(PDActionEqual(go, PDActionNewFromDest(doc, PDViewDestCreate(doc, page, kQKAtomFit, nullptr, 0), doc)));
  PDPageRelease(page);

  PDPage there = PDDocAcquirePage(other, 1);
  // The destination is created in `doc` but points at a page of `other`, which makes the action a
  // GoToR.
  PDViewDest far = PDViewDestCreate(doc, there, kQKAtomFit, nullptr, 0);
  PDAction remote = PDActionNewFromDest(doc, far, other);
  EXPECT_EQ(PDActionGetSubtype(remote), kQKAtomGoToR);
  char path[64];
  PDFileSpecGetDIPath(PDActionGetFileSpec(remote), path, sizeof path);
  EXPECT_STREQ(path, "to.pdf");  // beside this document's file
  int32_t number = -1;
  // The remote destination stores page index 1, the second page of `other`, as a number.
  PDViewDestGetAttr(PDActionGetDest(remote), &number, nullptr, nullptr, nullptr);
  EXPECT_EQ(number, 1);
  // A destination of the other document's own objects cannot be stored here.
  PDViewDest foreign = PDViewDestCreate(other, there, kQKAtomFit, nullptr, 0);
  EXPECT_EQ(CodeRaisedBy([&] { PDActionNewFromDest(doc, foreign, other); }), pdErrBadAction);
  PDPageRelease(there);

  PDAction launch = PDActionNewFromFileSpec(doc, kQKAtomLaunch, PDActionGetFileSpec(remote));
  EXPECT_EQ(PDActionGetSubtype(launch), kQKAtomLaunch);
  EXPECT_TRUE(ObxObjEqual(PDActionGetFileSpec(launch), PDActionGetFileSpec(remote)));
  // With the edit permission cleared, making any action fails before anything is written.
  doc->permissions &= ~pdPermEdit;
  EXPECT_EQ(CodeRaisedBy([&] { PDActionNew(doc, kQKAtomGoTo); }), pdErrOpNotPermitted);
  EXPECT_EQ(CodeRaisedBy([&] { PDActionNewFromDest(doc, here, doc); }), pdErrOpNotPermitted);
  PDDocClose(other);
  PDDocClose(doc);
}

// Memory that runs out anywhere in the making of a GoToR action leaves nothing behind: the
// section an incremental save appends holds no action and no file reference.
TEST_F(Actions, AFailedRemoteActionLeavesTheDocumentAsItWas) {
  std::string path = Write("failing.pdf");
  PDDoc other = Open(Write("target.pdf"));
  ASSERT_NE(other, nullptr);
  PDPage there = PDDocAcquirePage(other, 0);
  int failures = 0;
  // Each pass lets one more allocation succeed, so every allocation in making the action gets its
  // turn to fail. The loop ends at the first success.
  for (int32_t allowance = 0; allowance < 400; allowance++) {
    // The previous pass appended a section to the file, so a fresh copy of the target's bytes is
    // written back first; `before` then marks where this pass's appended section will start.
    ScratchFolder::Put(path, ScratchFolder::Contents(folder_ + "/target.pdf"));
    size_t before = ScratchFolder::Contents(path).size();
    PDDoc doc = Open(path);
    ASSERT_NE(doc, nullptr);
    PDViewDest far = PDViewDestCreate(doc, there, kQKAtomFit, nullptr, 0);
    // Setting the title gives the save something that must be appended, so the "kept" check below
    // proves the appended section was actually examined.
    PDDocSetInfo(doc, "Title", "kept", 4);
    limited_memory::Limit(allowance);
    QKErrorCode code = CodeRaisedBy([&] { PDActionNewFromDest(doc, far, other); });
    limited_memory::Unlimit();
    if (code == 0) {
      PDDocClose(doc);
      break;
    }
    failures++;
    EXPECT_TRUE(code == pdErrBadAction || code == genErrNoMemory) << std::hex << code;
    ASSERT_EQ(SaveIncremental(doc, path), 0) << allowance;
    PDDocClose(doc);
    std::string appended = ScratchFolder::Contents(path).substr(before);
    EXPECT_NE(appended.find("kept"), std::string::npos) << allowance;
    EXPECT_EQ(appended.find("GoToR"), std::string::npos) << allowance;
    EXPECT_EQ(appended.find("target.pdf"), std::string::npos) << allowance;
  }
  // At least one pass must have failed, or the loop tested nothing.
  EXPECT_GT(failures, 0);
  PDPageRelease(there);
  PDDocClose(other);
}

}  // namespace
