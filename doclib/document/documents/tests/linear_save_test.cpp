/*
 * Checks saving documents linearized. Files built by linear_files, or converted from the corpus,
 * are saved as linearized copies. Each copy is judged by qpdf's linearization and structure
 * checks, and its objects are compared with the source's through SameObjects. Further tests read
 * the linearization dictionary's keys and the hint stream, and cover outline placement, repaired
 * links and beads, writes that fail part way, too little temporary space, a document moving to its
 * new file, and a dictionary too long for its placeholder. The LinearSave fixture chains the
 * steps: Linearize saves, Faults asks qpdf, and Saved makes, saves, checks and reads in one call.
 */
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <utility>
#include <regex>
#include <string>
#include <vector>

#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/pd_save.h"
#include "doclib/support/io/file_system.h"
#include "doclib/support/linear/linear_plan.h"
#include "doclib/support/objects/obx_storage.h"
#include "doclib/support/xref/document_save.h"
#include "obx_save.h"
#include "qk_atoms.h"
#include "doclib/tests/linear_files.h"
#include "doclib/tests/qpdf_oracle.h"
#include "doclib/tests/started_library.h"
#include "testing/command_output.h"
#include "testing/raised_code.h"
#include "testing/scratch_folder.h"

namespace {

using qpdf_oracle::Json;
using linear_files::MakeFile;
using linear_files::Shape;

// Walks two of qpdf's object reports side by side from the trailer's Root and Info, following
// references in step: every object the source reaches has its counterpart in the copy. The
// attributes pages inherit are left out of page and node dictionaries (the copy holds them in
// every page), and so is a stream's Length, which the copy writes in place.
class SameObjects {
 public:
  // Keeps references only, so both reports must outlive the comparer.
  SameObjects(const Json& source, const Json& copy) : source_(source), copy_(copy) {}
  // Pairs the trailers' Root and Info, then drains pending_ as a stack, depth first, until every
  // reached pair has been compared. Returns one message per difference.
  std::vector<std::string> Compare() {
    const Json* st = source_.Get("trailer")->Get("value");
    const Json* ct = copy_.Get("trailer")->Get("value");
    for (const char* key : {"/Root", "/Info"}) {
      const Json* a = st->Get(key);
      const Json* b = ct->Get(key);
      // A save dates the document, making Info when it had none.
      if (a == nullptr && (b == nullptr || std::string(key) == "/Info")) continue;
      if (a == nullptr || b == nullptr) errors_.push_back(std::string("trailer ") + key);
      else Value(*a, *b, key);
      // Holds the source's Info reference text, such as "5 0 R", so Object can recognise the Info
      // dictionary when its pair comes off the stack.
      if (a && std::string(key) == "/Info") info_ = a->text;
    }
    while (!pending_.empty()) {
      auto [a, b] = pending_.back();
      pending_.pop_back();
      Object(a, b);
    }
    return errors_;
  }

 private:
  // qpdf reports a reference as a string like "12 0 R": it starts with a digit, ends in R and is
  // longer than two characters.
  static bool IsReference(const Json& j) { return j.kind == Json::String && j.text.size() > 2 && j.text.back() == 'R' && isdigit(j.text[0]); }
  // Streams compare only their dictionaries, with the stream flag set so Length is ignored; their
  // data is not compared.
  void Object(const std::string& a, const std::string& b) {
    const Json* x = source_.Get("obj:" + a);
    const Json* y = copy_.Get("obj:" + b);
    if (x == nullptr || y == nullptr) return errors_.push_back("object " + a + " / " + b);
    const Json* xs = x->Get("stream");
    const Json* ys = y->Get("stream");
    if ((xs == nullptr) != (ys == nullptr)) return errors_.push_back("stream " + a);
    if (xs) return Dict(*xs->Get("dict"), *ys->Get("dict"), a, true);
    // The save dates the document.
    infoObject_ = a == info_;
    Value(*x->Get("value"), *y->Get("value"), a);
    infoObject_ = false;
  }
  // keys counts up for each kept source key and down for each kept copy key. Any difference in the
  // number of keys leaves it nonzero, and going below zero wraps as a size_t, which is still
  // nonzero.
  void Dict(const Json& x, const Json& y, const std::string& path, bool stream) {
    const Json* type = x.Get("/Type");
    // Page and page-tree nodes skip the inherited attributes on both sides, because the copy moves
    // them into every page.
    bool page = type && (type->text == "/Page" || type->text == "/Pages");
    const bool info = infoObject_;
    infoObject_ = false;
    const bool bead = type && type->text == "/Bead";
    auto skipped = [&](const std::string& key) {
      if (stream && key == "/Length") return true;
      if (info && key == "/ModDate") return true;
      return page && (key == "/MediaBox" || key == "/CropBox" || key == "/Resources" || key == "/Rotate");
    };
    size_t keys = 0;
    for (const auto& m : x.members) {
      if (skipped(m.first)) continue;
      keys++;
      const Json* other = y.Get(m.first);
      if (other == nullptr) {
        errors_.push_back(path + m.first + " missing");
        continue;
      }
      Value(m.second, *other, path + m.first);
    }
    for (const auto& m : y.members)
      // A bead is given the thread it belongs to.
      if (!skipped(m.first) && !(bead && m.first == "/T" && x.Get("/T") == nullptr)) keys--;
    if (keys != 0) errors_.push_back(path + ": keys added");
  }
  void Value(const Json& x, const Json& y, const std::string& path) {
    // The first pairing of a source reference fixes its counterpart. If "4 0 R" first meets "9 0
    // R", a later "4 0 R" against "10 0 R" is reported. Each new pair is queued once.
    if (IsReference(x)) {
      if (!IsReference(y)) return errors_.push_back(path + ": reference became " + y.text);
      auto seen = map_.find(x.text);
      if (seen != map_.end()) {
        if (seen->second != y.text) errors_.push_back(path + ": " + x.text + " is " + seen->second + " and " + y.text);
        return;
      }
      map_[x.text] = y.text;
      pending_.emplace_back(x.text, y.text);
      return;
    }
    if (x.kind != y.kind) return errors_.push_back(path + ": kind");
    if (x.kind == Json::Object) return Dict(x, y, path, false);
    if (x.kind == Json::Array) {
      if (x.items.size() != y.items.size()) return errors_.push_back(path + ": length");
      for (size_t i = 0; i < x.items.size(); i++) Value(x.items[i], y.items[i], path + "[" + std::to_string(i) + "]");
      return;
    }
    // Reals are held in 16.16 fixed point and written with four decimals.
    if (x.kind == Json::Number && fabs(strtod(x.text.c_str(), nullptr) - strtod(y.text.c_str(), nullptr)) <= 1e-4)
      return;
    // Strings, names, booleans and null must match exactly.
    if (x.text != y.text || x.boolean != y.boolean) errors_.push_back(path + ": " + x.text + " / " + y.text);
  }
  const Json& source_;
  const Json& copy_;
  // Maps each source reference to its counterpart in the copy.
  std::map<std::string, std::string> map_;
  std::vector<std::pair<std::string, std::string>> pending_;
  std::vector<std::string> errors_;
  std::string info_;
  bool infoObject_ = false;
};

class LinearSave : public StartedLibrary {
 protected:
  // Saves the file linearized, as a copy, to `out`; the code raised.
  static QKErrorCode Linearize(const std::string& in, const std::string& out, QKFileSys* fileSys = nullptr) {
    QKPathName source = QKPathFromPlatformPath(in.c_str());
    QKPathName target = QKPathFromPlatformPath(out.c_str());
    PDDoc doc = nullptr;
    QKErrorCode code = CodeRaisedBy([&] { doc = PDDocOpen(source, nullptr, nullptr, 0); });
    if (code == 0)
      code = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveLinearized | PDSaveCopy, target, fileSys, nullptr, nullptr); });
    if (doc) PDDocClose(doc);
    QKFileSysReleasePathName(nullptr, source);
    QKFileSysReleasePathName(nullptr, target);
    return code;
  }
  // qpdf's judgement of the linearized file: empty when it finds nothing wrong.
  static std::string Faults(const std::string& path) {
    int status = 0;
    std::string text = Capture("qpdf --check-linearization " + Quote(path) + " 2>&1", &status);
    if (status != 0 || text.find("no linearization errors") == std::string::npos) return text;
    text = Capture("qpdf --check " + Quote(path) + " 2>&1", &status);
    if (status != 0) return text;
    return "";
  }
  // Looks up generation 0 only. Gives null when the object is absent or has no "value" member.
  static const Json* Object(const Json& objects, int number) {
    const Json* o = objects.Get("obj:" + std::to_string(number) + " 0 R");
    return o ? o->Get("value") : nullptr;
  }
  // atoi stops at the first space, so "12 0 R" gives 12.
  static int NumberOf(const std::string& reference) { return atoi(reference.c_str()); }
  // The linearization dictionary's value for a key.
  static int Key(const std::string& bytes, const char* key) {
    std::smatch m;
    std::string head = bytes.substr(0, 400);
    return std::regex_search(head, m, std::regex(std::string("/") + key + " ([0-9]+)")) ? std::stoi(m[1]) : -1;
  }
  // Every object that the source reaches is in the copy as it was, by qpdf's reports of both.
  static void ExpectSameObjects(const std::string& in, const std::string& out) {
    Json source, copy;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(in, source));
    ASSERT_TRUE(qpdf_oracle::ReadObjects(out, copy));
    std::vector<std::string> errors = SameObjects(source, copy).Compare();
    // gtest builds the message only when the expectation fails, so errors[0] is read only when
    // there is a difference.
    EXPECT_TRUE(errors.empty()) << errors.size() << " differences, the first " << errors[0]
                                << (errors.size() > 1 ? " | " + errors[1] : "")
                                << (errors.size() > 2 ? " | " + errors[2] : "");
  }
  // Makes the file, saves it linearized, checks it with qpdf and reads its objects.
  struct SavedFile {
    std::string bytes;
    Json objects;
  };
  // A failed ASSERT returns only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void Saved(const Shape& shape, SavedFile& saved) {
    ASSERT_QPDF();
    std::string in = files_.Path("shape.pdf"), out = files_.Path("shape-linear.pdf");
    ScratchFolder::Put(in, MakeFile(shape));
    ASSERT_EQ(Linearize(in, out), 0);
    EXPECT_EQ(Faults(out), "");
    ExpectSameObjects(in, out);
    saved.bytes = ScratchFolder::Contents(out);
    ASSERT_TRUE(qpdf_oracle::ReadObjects(out, saved.objects));
  }
  ScratchFolder files_;
};

TEST_F(LinearSave, MadeFilesOfOneToAThousandPagesPassQpdfsChecks) {
  ASSERT_QPDF();
  for (int pages : {1, 2, 100, 1000}) {
    SCOPED_TRACE(pages);
    std::string in = files_.Path("in" + std::to_string(pages) + ".pdf"), out = files_.Path("out" + std::to_string(pages) + ".pdf");
    ScratchFolder::Put(in, MakeFile({pages}));
    ASSERT_EQ(Linearize(in, out), 0);
    EXPECT_EQ(Faults(out), "");
    EXPECT_EQ(qpdf_oracle::PageCount(out), pages);
    ExpectSameObjects(in, out);
    const std::string bytes = ScratchFolder::Contents(out);
    // L must equal the file's length in bytes, and N the number of pages.
    EXPECT_EQ(Key(bytes, "L"), int(bytes.size()));
    EXPECT_EQ(Key(bytes, "N"), pages);
    Json objects;
    ASSERT_TRUE(qpdf_oracle::ReadObjects(out, objects));
    // The page tree's nodes gave their MediaBox to every page.
    const Json* trailer = objects.Get("trailer")->Get("value");
    const Json* catalog = Object(objects, NumberOf(trailer->Get("/Root")->text));
    const Json* root = Object(objects, NumberOf(catalog->Get("/Pages")->text));
    EXPECT_EQ(root->Get("/MediaBox"), nullptr);
    // O is the first page's object number.
    const int firstPage = Key(bytes, "O");
    const Json* page = Object(objects, firstPage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Get("/MediaBox"), nullptr);
    EXPECT_EQ(page->Get("/MediaBox")->items.size(), 4u);
    if (pages > 2) {
      // The font that the later pages share lies in the main section (numbered from 1, below the
      // first page's), the first page's own font in the first-page section.
      const Json* second = Object(objects, NumberOf(root->Get("/Kids")->items[0].text));
      (void)second;
      int helvetica = 0, courier = 0;
      for (const auto& m : objects.members) {
        const Json* v = m.second.Get("value");
        const Json* base = v ? v->Get("/BaseFont") : nullptr;
        // Member names have the form "obj:N 0 R"; skipping four characters leaves atoi reading N.
        if (base && base->text == "/Helvetica") helvetica = atoi(m.first.c_str() + 4);
        if (base && base->text == "/Courier") courier = atoi(m.first.c_str() + 4);
      }
      EXPECT_GT(helvetica, firstPage);
      EXPECT_LT(courier, firstPage);
    }
  }
}

TEST_F(LinearSave, OutlinesShownAtOpeningComeWithTheFirstPage) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    Shape s{5};
    s.outlinesShown = shown;
    SavedFile f;
    ASSERT_NO_FATAL_FAILURE(Saved(s, f));
    const Json* catalog = Object(f.objects, NumberOf(f.objects.Get("trailer")->Get("value")->Get("/Root")->text));
    // The first-page section is numbered after the main section.
    EXPECT_EQ(NumberOf(catalog->Get("/Outlines")->text) > Key(f.bytes, "O"), shown);
  }
}

TEST_F(LinearSave, ThumbnailsAndNamedDestinationsSaveWithTablesOfTheirOwnInTheHintStream) {
  for (bool thumbnails : {true, false}) {
    SCOPED_TRACE(thumbnails);
    Shape s{5};
    s.thumbnails = thumbnails;
    s.namedDests = !thumbnails;
    SavedFile f;
    ASSERT_NO_FATAL_FAILURE(Saved(s, f));
    std::smatch m;
    const std::string head = f.bytes.substr(0, 400);
    // The first number in H is the hint stream's offset. atoi at that offset reads the object
    // number that begins "N 0 obj".
    ASSERT_TRUE(std::regex_search(head, m, std::regex("/H \\[ *([0-9]+)")));
    const int hintStream = atoi(f.bytes.c_str() + std::stoi(m[1]));
    const Json* hints = f.objects.Get("obj:" + std::to_string(hintStream) + " 0 R");
    ASSERT_NE(hints, nullptr);
    ASSERT_NE(hints->Get("stream"), nullptr);
    const Json* dict = hints->Get("stream")->Get("dict");
    // The hint stream's dictionary gains /T only for thumbnails and /E only for named
    // destinations.
    EXPECT_EQ(dict->Get("/T") != nullptr, thumbnails);
    EXPECT_EQ(dict->Get("/E") != nullptr, !thumbnails);
  }
}

TEST_F(LinearSave, ALinkToAPageOutsideThePageTreeKeepsItsActionAndDestination) {
  Shape s{3};
  s.linkToMissingPage = true;
  SavedFile f;
  ASSERT_NO_FATAL_FAILURE(Saved(s, f));
  const Json* page = Object(f.objects, Key(f.bytes, "O"));
  ASSERT_NE(page, nullptr);
  const Json* annots = page->Get("/Annots");
  ASSERT_NE(annots, nullptr);
  ASSERT_EQ(annots->items.size(), 2u);
  // Both the destination and the action's still name the page, which the copy holds.
  const Json* action = annots->items[1].Get("/A");
  ASSERT_NE(action, nullptr);
  for (const Json* dest : {annots->items[0].Get("/Dest"), action->Get("/D")}) {
    ASSERT_NE(dest, nullptr);
    ASSERT_GE(dest->items.size(), 2u);
    const Json* target = Object(f.objects, NumberOf(dest->items[0].text));
    ASSERT_NE(target, nullptr) << dest->items[0].text;
    EXPECT_EQ(target->Get("/Type")->text, "/Page");
  }
  // The destination's fit mode is carried over unchanged.
  EXPECT_EQ(annots->items[0].Get("/Dest")->items[1].text, "/Fit");
}

TEST_F(LinearSave, ABeadWithoutItsThreadIsGivenIt) {
  Shape s{2};
  s.beadWithoutThread = true;
  SavedFile f;
  ASSERT_NO_FATAL_FAILURE(Saved(s, f));
  const Json* catalog = Object(f.objects, NumberOf(f.objects.Get("trailer")->Get("value")->Get("/Root")->text));
  // A thread's /F is its first bead, whose /T must name this same thread reference.
  const std::string thread = catalog->Get("/Threads")->items[0].text;
  const Json* bead = Object(f.objects, NumberOf(Object(f.objects, NumberOf(thread))->Get("/F")->text));
  ASSERT_NE(bead, nullptr);
  ASSERT_NE(bead->Get("/T"), nullptr);
  EXPECT_EQ(bead->Get("/T")->text, thread);
}

TEST_F(LinearSave, AFailedSaveLeavesNoFileAndTheSourceAsItWas) {
  std::string in = files_.Path("source.pdf"), out = files_.Path("never.pdf");
  const std::string original = MakeFile({20});
  ScratchFolder::Put(in, original);
  // A file system whose writes fail part way.
  static QKFileSys failing;
  static int writesLeft;
  // Starts from the default procs and replaces only write.
  failing = *QKGetDefaultFileSys();
  failing.write = [](const void* buffer, int32_t itemSize, int32_t itemCount, QKMDFile handle, QKErrorCode* outError) {
    // With writesLeft set to 2, two writes pass and the third reports a full disk.
    if (writesLeft-- <= 0) {
      *outError = fileErrDiskFull;
      return int32_t(0);
    }
    return QKGetDefaultFileSys()->write(buffer, itemSize, itemCount, handle, outError);
  };
  // Every write in turn fails, until the save has room for all of them.
  int failures = 0;
  for (int allowed = 0; allowed < 1000; allowed++) {
    SCOPED_TRACE(allowed);
    writesLeft = allowed;
    if (Linearize(in, out, &failing) == 0) break;
    failures++;
    // After each failure there is no output, the source is byte for byte the same, and the folder
    // holds nothing but the source.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ScratchFolder::Contents(in), original);
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(files_.Path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 1u);
  }
  // Allowing 0 and then 1 write must both fail before some later allowance succeeds.
  EXPECT_GE(failures, 2);
  ASSERT_QPDF();
  EXPECT_EQ(Faults(out), "");
}

// The spill files are made on a volume that reports the free space the test gives it.
int64_t gTempFree = -1;
int32_t gFreeSpaceAsked = 0;
QKFileSys gSmallVolume;
// Takes the default temporary location and copies its file system, or the default one when none is
// given. It then swaps in getFreeSpace, which counts the calls and reports gTempFree narrowed to
// int32_t.
void SmallVolumeTempPath(QKFileSys** outFileSys, QKPathName* outPath) {
  ObxDefaultTempPath(outFileSys, outPath);
  gSmallVolume = *(*outFileSys ? *outFileSys : QKGetDefaultFileSys());
  gSmallVolume.getFreeSpace = [](QKPathName) {
    gFreeSpaceAsked++;
    return int32_t(gTempFree);
  };
  *outFileSys = &gSmallVolume;
}

// A linearized save first copies the document beside its spill file: without room for that
// (the file's length and a margin) it is refused before anything is written.
TEST_F(LinearSave, TooLittleRoomForTheSpillFilesRefusesTheSaveBeforeWriting) {
  const std::string in = files_.Path("big.pdf"), out = files_.Path("big-linear.pdf");
  ScratchFolder::Put(in, MakeFile({50}));
  const int64_t length = int64_t(std::filesystem::file_size(in));
  const ObxTempPathProc before = gObx->tempPathProc;
  gObx->tempPathProc = SmallVolumeTempPath;
  struct Case {
    int64_t free;
    QKErrorCode expected;
  };
  // One byte short of the file's length plus 204800 is refused, and so is 0. Exactly that amount
  // succeeds, and -1 also lets the save go ahead.
  for (const Case& c : {Case{length + 204800 - 1, pdErrNotEnoughSpaceForTempFile}, Case{0, pdErrNotEnoughSpaceForTempFile},
                        Case{length + 204800, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.free);
    gTempFree = c.free;
    gFreeSpaceAsked = 0;
    // Clears the previous case's output, so exists() reflects this case alone.
    std::filesystem::remove(out);
    EXPECT_EQ(Linearize(in, out), c.expected);
    EXPECT_GT(gFreeSpaceAsked, 0);
    EXPECT_EQ(std::filesystem::exists(out), c.expected == 0);
  }
  // Restores the proc so later tests use the ordinary temporary location.
  gObx->tempPathProc = before;
}

TEST_F(LinearSave, ADocumentSavedLinearizedReadsItsNewFile) {
  ASSERT_QPDF();
  std::string in = files_.Path("changed.pdf"), out = files_.Path("changed-linear.pdf");
  ScratchFolder::Put(in, MakeFile({4}));
  QKPathName source = QKPathFromPlatformPath(in.c_str());
  QKPathName target = QKPathFromPlatformPath(out.c_str());
  PDDoc doc = PDDocOpen(source, nullptr, nullptr, 0);
  // Deletes the first of the four pages, leaving three.
  PDDocDeletePages(doc, 0, 0, nullptr, nullptr);
  EXPECT_FALSE(PDDocIsLinearizedFile(doc));
  // Without PDSaveCopy the document takes the target as its file.
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveLinearized, target, nullptr, nullptr, nullptr); }), 0);
  EXPECT_EQ(PDDocGetNumPages(doc), 3);
  EXPECT_TRUE(QKFileIsSamePath(PDDocGetFile(doc), target, nullptr));
  // The document now reads a linearized file, and says so.
  EXPECT_TRUE(PDDocIsLinearizedFile(doc));
  EXPECT_TRUE(PDDocGetFlags(doc) & PDDocIsLinearizedFlag);
  EXPECT_EQ(Faults(out), "");
  EXPECT_EQ(qpdf_oracle::PageCount(out), 3);
  // A plain copy elsewhere leaves that as it is; an appended section ends it.
  const std::string copy = files_.Path("changed-copy.pdf");
  QKPathName copyPath = QKPathFromPlatformPath(copy.c_str());
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveCopy, copyPath, nullptr, nullptr, nullptr); }), 0);
  QKFileSysReleasePathName(nullptr, copyPath);
  EXPECT_TRUE(PDDocIsLinearizedFile(doc));
  PDDocSetInfo(doc, "Title", "t", 1);
  EXPECT_EQ(CodeRaisedBy([&] { PDDocSave(doc, 0, nullptr, nullptr, nullptr, nullptr); }), 0);
  EXPECT_FALSE(PDDocIsLinearizedFile(doc));
  PDDocClose(doc);
  QKFileSysReleasePathName(nullptr, source);
  QKFileSysReleasePathName(nullptr, target);
  // The appended save went to the new file, which qpdf still reads as three pages after the
  // document is closed.
  EXPECT_EQ(qpdf_oracle::PageCount(out), 3);
}

TEST_F(LinearSave, ALinearizationDictionaryTooLongForItsPlaceFailsTheSaveAndWritesNothing) {
  std::string in = files_.Path("long.pdf"), out = files_.Path("long-linear.pdf");
  ScratchFolder::Put(in, MakeFile({3}));
  QKPathName source = QKPathFromPlatformPath(in.c_str());
  PDDoc doc = PDDocOpen(source, nullptr, nullptr, 0);
  QKFileSysReleasePathName(nullptr, source);
  ObxDoc* obx = PDDocGetObxDoc(doc);
  // The plan is installed on the save state so that ObxDocSaveToPath writes with it. It is
  // detached before being freed.
  ObxLinearPlan* plan = ObxLinearPlanMake(doc, 10, nullptr, nullptr, nullptr, nullptr);
  // A value that no placeholder of 157 bytes holds, ahead of the values the writer fills in.
  const std::string filler(200, 'x');
  ObxDictPut(plan->linearDict, QKAtomFromString("Filler"), ObxNewString(obx, 0, filler.data(), int32_t(filler.size())));
  ObxDocSaveState(obx).plan = plan;
  // The save raises obxErrWriteError, and no file is left at the target.
  EXPECT_EQ(CodeRaisedBy([&] { ObxDocSaveToPath(obx, nullptr, const_cast<char*>(out.c_str()), kObxSaveFull, nullptr); }),
            obxErrWriteError);
  ObxDocSaveState(obx).plan = nullptr;
  ObxLinearPlanFree(plan);
  EXPECT_FALSE(std::filesystem::exists(out));
  PDDocClose(doc);
}

TEST_F(LinearSave, EveryCorpusFileSavesLinearizedAsQpdfChecks) {
  const std::vector<std::string> files = qpdf_oracle::CorpusFiles();
  REQUIRE_QPDF_AND_SAMPLES(files);
  int saved = 0;
  for (size_t i = 0; i < files.size(); i++) {
    SCOPED_TRACE(files[i]);
    std::string classic = files_.Path("c" + std::to_string(i) + ".pdf"), out = files_.Path("l" + std::to_string(i) + ".pdf");
    // Corpus files that qpdf cannot convert to classic tables are skipped.
    if (!qpdf_oracle::MakeClassic(files[i], classic)) continue;
    QKPathName path = QKPathFromPlatformPath(classic.c_str());
    PDDoc doc = nullptr;
    QKErrorCode opened = CodeRaisedBy([&] { doc = PDDocOpen(path, nullptr, nullptr, 0); });
    QKFileSysReleasePathName(nullptr, path);
    if (opened) continue;
    // A file that does not save in full either (one holding a string too long to read) is not
    // one the library can write.
    QKPathName plain = QKPathFromPlatformPath(files_.Path("p.pdf").c_str());
    QKErrorCode full = CodeRaisedBy([&] { PDDocSave(doc, PDSaveFull | PDSaveCopy, plain, nullptr, nullptr, nullptr); });
    QKFileSysReleasePathName(nullptr, plain);
    PDDocClose(doc);
    if (full) continue;
    // Only files that opened and saved in full reach this point, so any failure here is a failure
    // of the linearized save.
    ASSERT_EQ(Linearize(classic, out), 0);
    EXPECT_EQ(Faults(out), "");
    EXPECT_EQ(qpdf_oracle::PageCount(out), qpdf_oracle::PageCount(classic));
    ExpectSameObjects(classic, out);
    saved++;
  }
  // At least one corpus file must have gone through the whole check.
  EXPECT_GT(saved, 0);
}

}  // namespace
