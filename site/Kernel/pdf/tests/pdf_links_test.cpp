// The links of portable documents: documents made through Dorrick with remote go-to and URI
// link annotations, a bookmark and an open action, collected into the site and rewritten when
// their targets or they themselves move, judged by qpdf (--check, and the links read back with
// --json); and the faults: a library that does not start, a walk that fails, a read-only folder
// and a full disk leave every file as it was and say why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "doclib/include/pd_action.h"
#include "doclib/include/pd_annot.h"
#include "doclib/include/pd_bookmark.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/pd_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_files.h"
#include "site/Kernel/links/html_url_collector.h"
#include "site/Kernel/pdf/document_library.h"
#include "site/Kernel/pdf/pdf_url_collector.h"
#include "site/Kernel/tests/copied_reference.h"
#include "site/Kernel/tests/disk_faults.h"
#include "site/Kernel/tests/editor_host.h"
#include "site/Kernel/tree/tests/site_oracles.h"
#include "site/Kernel/tree/site_operations.h"
#include "site/Kernel/tree/url_collector.h"
#include "site/Kernel/url_handle.h"
#include "testing/command_output.h"
#include "testing/pdf_builder.h"
#include "testing/raised_code.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A document of two empty pages.
std::string TwoPages() {
    // Catalog object 1 points to page tree 2, whose kids 3 and 4 take the tree's media box of 612
    // by 792 points. The pages have no content, so any link in a made document comes from what
    // MakeDocument adds.
    PdfBuilder b;
    b.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
    b.Object(3, "<< /Type /Page /Parent 2 0 R >>");
    b.Object(4, "<< /Type /Page /Parent 2 0 R >>");
    b.Section("/Root 1 0 R", true);
    return b.Text();
}

// Makes, through Dorrick, the document at path from two empty pages: on its first page a
// link annotation for each action of the list ("GoToR file [dest]" or "URI text"), or a movie
// or sound annotation of the file ("Movie file", "Sound file"), a bookmark
// and an open action that go to the remote file, and the named destination "start".
QKErrorCode MakeDocument(const std::string& path, const std::vector<std::vector<std::string>>& links,
                         const std::string& remote) {
    // The pages are written beside the target under a ".base" name, opened from there and saved to
    // path. The base file is removed at the end whether or not the library raised.
    std::string base = path + ".base";
    ScratchFolder::Put(base, TwoPages());
    QKPathName from = QKPathFromPlatformPath(base.c_str());
    QKPathName to = QKPathFromPlatformPath(path.c_str());
    PDDoc doc = nullptr;
    // The library raises rather than returning codes. The raised code, 0 when nothing was raised,
    // is what the function returns, and the tests require 0.
    QKErrorCode code = CodeRaisedBy([&] {
        doc = PDDocOpen(from, nullptr, nullptr, 0);
        ObxDoc* objects = PDDocGetObxDoc(doc);
        // The length is passed explicitly, so the string object holds exactly the bytes of s.
        auto text = [&](const std::string& s) { return ObxNewString(objects, 0, s.data(), static_cast<int32_t>(s.size())); };
        // what[0] is the action's kind. A URI action gets its text under /URI. Any other kind gets
        // the file under /F, and a third entry adds /D as a name, so {"GoToR", "x.pdf", "intro"}
        // becomes a remote go-to to the destination intro in x.pdf.
        auto action = [&](const std::vector<std::string>& what) {
            PDAction made = PDActionNew(doc, QKAtomFromString(what[0].c_str()));
            ObxObj dict = PDActionGetObxObj(made);
            if (what[0] == "URI") {
                ObxDictPut(dict, QKAtomFromString("URI"), text(what[1]));
            } else {
                ObxDictPut(dict, QKAtomFromString("F"), text(what[1]));
                if (what.size() > 2)
                    ObxDictPut(dict, QKAtomFromString("D"), ObxNewName(objects, 0, QKAtomFromString(what[2].c_str())));
            }
            return made;
        };
        PDPage page = PDDocAcquirePage(doc, 0);
        for (size_t i = 0; i < links.size(); ++i) {
            // Each annotation sits 40 points below the one before, in a box 20 points high. For i
            // = 0 the box runs from 700 down to 680, and for i = 5 from 500 down to 480, so the
            // six links of MakeSite stay on the page without overlapping.
            Fixed top = static_cast<Fixed>(700 - 40 * static_cast<int>(i)) * fixedOne;
            FixedRect rect{72 * fixedOne, top, 300 * fixedOne, top - 20 * fixedOne};
            const std::string& kind = links[i][0];
            bool media = kind == "Movie" || kind == "Sound";
            // A movie or sound takes its kind as the annotation's subtype. Everything else is made
            // a link annotation that carries an action.
            PDAnnot annot = PDPageAddNewAnnot(page, -2, QKAtomFromString(media ? kind.c_str() : "Link"), &rect);
            if (!media) {
                PDLinkAnnotSetAction(annot, action(links[i]));
            } else if (kind == "Sound") {
                // A sound annotation keeps its file directly under /F. A movie keeps it one level
                // down, in a /Movie dictionary.
                ObxDictPut(PDAnnotGetObxObj(annot), QKAtomFromString("F"), text(links[i][1]));
            } else {
                ObxObj movie = ObxNewDict(objects, 0, 1);
                ObxDictPut(movie, QKAtomFromString("F"), text(links[i][1]));
                ObxDictPut(PDAnnotGetObxObj(annot), QKAtomFromString("Movie"), movie);
            }
        }
        // The destination is [page /Fit]. It is built before the page is released, because it
        // holds the page's object.
        ObxObj start = ObxNewArray(objects, 0, 2);
        ObxArrayInsert(start, 0, PDPageGetObxObj(page));
        ObxArrayInsert(start, 1, ObxNewName(objects, 0, QKAtomFromString("Fit")));
        PDPageRelease(page);
        PDBookmark chapter = PDBookmarkAddNewChild(PDDocGetBookmarkRoot(doc), "Chapter");
        PDBookmarkSetAction(chapter, action({"GoToR", remote}));
        // The open action is a new action object, separate from the bookmark's. With the GoToR
        // link this gives three /F entries naming the remote file, which is why the oracle lists
        // three identical F lines.
        PDDocSetOpenAction(doc, PDActionGetObxObj(action({"GoToR", remote})));
        // The catalog's /Dests dictionary gives the named destination start. The oracle reports it
        // as "Dests start", and the site loads it as the anchor manual.pdf#start.
        ObxObj dests = ObxNewDict(objects, 0, 1);
        ObxDictPut(dests, QKAtomFromString("start"), start);
        ObxDictPut(PDDocGetCatalog(doc), QKAtomFromString("Dests"), dests);
        // The title is written in UTF-16: "M", "e" with an acute accent, and a Cyrillic "A".
        PDDocSetInfo(doc, "Title", "\xFE\xFF\x00M\x00\xE9\x04\x10", 8);
        // A full save writes every object to the target path, not an incremental update appended
        // to the base file.
        PDDocSave(doc, PDSaveFull, to, nullptr, nullptr, nullptr);
    });
    // The document is closed even when a raise stopped the work partway. A raise from the close is
    // not reported, so the first code is the one returned.
    if (doc)
        CodeRaisedBy([&] { PDDocClose(doc); });
    QKFileSysReleasePathName(nullptr, from);
    QKFileSysReleasePathName(nullptr, to);
    std::remove(base.c_str());
    return code;
}

// The link values qpdf reads in the document, one "kind value" a line, sorted.
std::vector<std::string> LinksForQpdf(const std::string& path) {
    // The status starts at -1, so the expectation fails if Capture never sets it.
    int status = -1;
    // The oracle script prints one "kind value" line for each link it finds in the document.
    std::string out = Capture("python3 site/Kernel/pdf/tests/oracle/pdf_links.py " + Quote(path), &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    // The output is split at newlines and empty lines are dropped. A last line with no newline
    // runs to the end, so "a\n\nb" gives {"a", "b"}.
    for (size_t at = 0, end; at < out.size(); at = end + 1) {
        end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        if (end > at)
            lines.push_back(out.substr(at, end - at));
    }
    return lines;
}

// Only an exit status of 0 passes. qpdf exits non-zero for warnings as well as errors, so any
// finding fails the check. Its output is thrown away.
bool QpdfChecks(const std::string& path) {
    int status = -1;
    Capture("qpdf --check " + Quote(path) + " >/dev/null 2>&1", &status);
    return status == 0;
}

class PDFLinks : public testing::Test {
protected:
    // The link collectors are installed and the library is loaded before any test loads a site.
    // The site is the scratch folder's root.
    PDFLinks() {
        InstallLinkCollectors();
        LoadDocumentLibrary();
        site = scratch.Path("");
    }
    // The walk and replacement faults, and the URL tables, are process-wide. They are reset here
    // so that one test's state does not reach the next.
    ~PDFLinks() override {
        SetPDFWalkFault(0);
        SetReplacementFault(nullptr);
        TURLHandle::NukeTable();
        TURL::ResetURLTable();
    }
    // Parent folders are created first, so a name like "parts/x.pdf" works in an empty scratch
    // folder.
    void Put(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(scratch.Path(name)).parent_path());
        ScratchFolder::Put(scratch.Path(name), bytes);
    }
    // The manual in docs/ with its links, the chapter it names in parts/, a page in docs/.
    void MakeSite() {
        Put("parts/chapter.pdf", TwoPages());
        // Only the files' existence matters: the movie and sound annotations must name files the
        // site holds, so that their links resolve and move with them.
        Put("parts/clip.mov", "moov");
        Put("parts/beep.wav", "RIFF");
        // The page has the anchor part, which the manual links to, and a link back to the manual
        // that tests expect to be rewritten when the manual moves.
        Put("docs/guide.html", "<a name=\"part\"></a><a href=\"manual.pdf\">the manual</a>");
        // archive/ is the destination of the moves.
        fs::create_directories(scratch.Path("archive"));
        // Six annotations: a remote go-to with the destination intro, three URIs (a document with
        // a page fragment, an HTML page with an anchor, a remote document with a fragment), a
        // movie and a sound.
        ASSERT_EQ(MakeDocument(scratch.Path("docs/manual.pdf"),
                               {{"GoToR", "../parts/chapter.pdf", "intro"},
                                {"URI", "../parts/chapter.pdf#page=2"},
                                {"URI", "guide.html#part"},
                                {"URI", "http://example.org/x.pdf#y"},
                                {"Movie", "../parts/clip.mov"},
                                {"Sound", "../parts/beep.wav"}},
                               "../parts/chapter.pdf"),
                  0);
        ASSERT_TRUE(QpdfChecks(scratch.Path("docs/manual.pdf")));
    }
    // An empty name gives the site root, which Links uses as the base for relative text.
    TSiteURL* URL(const std::string& name) { return TSiteURL::CreateURL(("file://" + site + "/" + name).c_str(), nullptr); }
    TSiteURL* Load() { return LoadSiteFolder(site); }
    // Link texts are made relative to the site root and gathered in a set, so order and repeats
    // vanish. The three links to chapter.pdf count as one.
    std::set<std::string> Links(TSiteURL* url) {
        std::set<std::string> texts;
        for (unsigned long i = 0; i < url->GetNumberOfLinks(); ++i)
            texts.insert(url->GetLink(i)->GetRelativeTo(URL("")));
        return texts;
    }
    // Every regular file, keyed by its site-relative path, maps to its bytes. Two equal snapshots
    // mean no file changed, appeared or disappeared.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(site))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), site)] = ScratchFolder::Contents(entry.path());
        return files;
    }

    TComponentHost host;
    TTestEditor editor;
    ScratchFolder scratch;
    std::string site;
};

}  // namespace

// Traced cases: "a.shtml" has an extension beginning "shtml", not "htm", so "#x" is dropped.
// "htmlx" has five characters, one over the limit. In "q?#x" the "#" follows a "?", so the text is
// kept whole. In "dir.html/a.pdf" the extension is "pdf". "plain" has no "#" and leaves the
// fragment empty.
TEST(PDFURIText, AFragmentStaysOnlyWithAnHTMLPage) {
    struct TCase {
        const char* uri;
        const char* text;
        const char* fragment;
    } cases[] = {
        {"a.pdf#page=2", "a.pdf", "#page=2"},   {"a.html#x", "a.html#x", ""},
        {"a.HTM#x", "a.HTM#x", ""},             {"a.shtml#x", "a.shtml", "#x"},
        {"a.htmlx#x", "a.htmlx", "#x"},         {"q?#x", "q?#x", ""},
        {"dir.html/a.pdf#x", "dir.html/a.pdf", "#x"}, {"plain", "plain", ""},
    };
    for (const TCase& c : cases) {
        std::string fragment;
        // The fragment that is left out includes its "#".
        EXPECT_EQ(TPDFURLCollector::URIText(c.uri, &fragment), c.text) << c.uri;
        EXPECT_EQ(fragment, c.fragment) << c.uri;
    }
}

TEST_F(PDFLinks, TheLinksOfADocumentAreCollected) {
    MakeSite();
    Load();
    // The remote go-to's /D intro and the URI's "#page=2" both reduce to parts/chapter.pdf, and so
    // do the bookmark and the open action. guide.html keeps "#part" because it names an HTML page,
    // and x.pdf loses "#y".
    EXPECT_EQ(Links(URL("docs/manual.pdf")), (std::set<std::string>{"parts/chapter.pdf", "docs/guide.html#part",
                                                                   "http://example.org/x.pdf", "parts/clip.mov",
                                                                   "parts/beep.wav"}));
    // The named destination start is loaded as an anchor of the document.
    EXPECT_TRUE(URL("docs/manual.pdf#start")->GetLoaded());
    // The UTF-16 title arrives as single bytes: "M", then 0xE9 for the e with an acute accent,
    // then "?" for the Cyrillic letter, which has no such byte.
    EXPECT_EQ(std::string(URL("docs/manual.pdf")->GetTitle().GetString()), "M\xE9?");
    EXPECT_EQ(URL("docs/manual.pdf")->CanBeModified(1), 1);
    // A file named as a document that is none holds no links and is no document.
    Put("docs/fake.pdf", "<html>not a document</html>");
    TSiteURL* fake = URL("docs/fake.pdf");
    long count = 0;
    int locked = 0;
    // The fake file is loaded directly, because its content does not begin with "%PDF-".
    fake->LoadLinksByDirectory(count, locked, nullptr, 1);
    EXPECT_EQ(fake->GetNumberOfLinks(), 0u);
    // 'pdf ' is the type code of a portable document.
    EXPECT_NE(fake->GetType(), 'pdf ');
}

TEST_F(PDFLinks, MovingTheTargetRewritesEveryLinkToIt) {
    MakeSite();
    Load();
    // Moving the target must rewrite the manual, which is saved whole through a temporary file
    // before the move reports kOK.
    ASSERT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kOK) << GetOperationMessage();
    const std::string manual = scratch.Path("docs/manual.pdf");
    EXPECT_TRUE(QpdfChecks(manual));
    // All three /F entries now name ../archive/chapter.pdf. The URI keeps its "#page=2" after the
    // rewrite, and links whose targets stayed put are unchanged byte for byte, their fragments
    // included.
    EXPECT_EQ(LinksForQpdf(manual), (std::vector<std::string>{
                                        "D intro",
                                        "Dests start",
                                        "F ../archive/chapter.pdf",
                                        "F ../archive/chapter.pdf",
                                        "F ../archive/chapter.pdf",
                                        "F ../parts/beep.wav",
                                        "F ../parts/clip.mov",
                                        "URI ../archive/chapter.pdf#page=2",
                                        "URI guide.html#part",
                                        "URI http://example.org/x.pdf#y",
                                    }));
    EXPECT_EQ(Links(URL("docs/manual.pdf")),
              (std::set<std::string>{"archive/chapter.pdf", "docs/guide.html#part", "http://example.org/x.pdf",
                                     "parts/clip.mov", "parts/beep.wav"}));
    // The folder of the movie and the sound goes too.
    ASSERT_EQ(URL("parts/")->MoveDirectory(URL("archive/"), nullptr), TURL::kOK) << GetOperationMessage();
    EXPECT_TRUE(QpdfChecks(manual));
    std::vector<std::string> links = LinksForQpdf(manual);
    // After parts/ moves into archive/, the movie and sound files lie one folder deeper. Each is
    // named exactly once.
    EXPECT_EQ(std::count(links.begin(), links.end(), "F ../archive/parts/clip.mov"), 1);
    EXPECT_EQ(std::count(links.begin(), links.end(), "F ../archive/parts/beep.wav"), 1);
    // No temporary file is left beside it.
    for (const auto& [name, bytes] : Snapshot())
        EXPECT_EQ(name.find("vql"), std::string::npos) << name;
}

// A moved document's relative links are recomputed from its new folder. archive/old lies two
// levels below the root, so every local target gains "../../", and guide.html, once a sibling,
// becomes ../../docs/guide.html.
TEST_F(PDFLinks, AMovedDocumentWritesItsLinksFromItsNewPlace) {
    MakeSite();
    fs::create_directories(scratch.Path("archive/old"));
    Load();
    ASSERT_EQ(URL("docs/manual.pdf")->MoveFileA(URL("archive/old/"), nullptr), TURL::kOK) << GetOperationMessage();
    const std::string manual = scratch.Path("archive/old/manual.pdf");
    EXPECT_TRUE(QpdfChecks(manual));
    EXPECT_EQ(LinksForQpdf(manual), (std::vector<std::string>{
                                        "D intro",
                                        "Dests start",
                                        "F ../../parts/beep.wav",
                                        "F ../../parts/chapter.pdf",
                                        "F ../../parts/chapter.pdf",
                                        "F ../../parts/chapter.pdf",
                                        "F ../../parts/clip.mov",
                                        "URI ../../docs/guide.html#part",
                                        "URI ../../parts/chapter.pdf#page=2",
                                        "URI http://example.org/x.pdf#y",
                                    }));
    // The page that links to the manual is rewritten as well.
    EXPECT_EQ(ScratchFolder::Contents(scratch.Path("docs/guide.html")),
              "<a name=\"part\"></a><a href=\"../archive/old/manual.pdf\">the manual</a>");
}

// Whatever stands in the way of a document's rewrite, the move changes nothing and says why;
// the process goes on.
TEST_F(PDFLinks, ADocumentThatCannotBeRewrittenStopsTheMoveAndSaysWhy) {
    // An error of 0 means no message text is checked. The disk-full case is given ENOSPC at the
    // check below, because its hook returns that code.
    enum EFault { kNoLibrary, kWalkFails, kReadOnlyFolder, kDiskFull };
    struct TCase {
        EFault fault;
        int error;
    } cases[] = {{kNoLibrary, ELIBACC}, {kWalkFails, EBADMSG}, {kReadOnlyFolder, 0}, {kDiskFull, 0}};
    MakeSite();
    Load();
    // One snapshot serves every case, so each case must also leave the files as the previous one
    // found them.
    const auto before = Snapshot();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fault);
        std::unique_ptr<TReadOnlyPath> locked;
        if (c.fault == kNoLibrary) {
            // The library is unloaded and pointed at a path that does not exist. The load then
            // throws the long ELIBACC, and the library's error names the path.
            UnloadDocumentLibrary();
            SetDocumentLibraryPath(scratch.Path("none/libdorrick.so").c_str());
            long code = 0;
            try {
                LoadDocumentLibrary();
            } catch (long thrown) {
                code = thrown;
            }
            EXPECT_EQ(code, ELIBACC);
            EXPECT_NE(GetDocumentLibraryError().find("none/libdorrick.so"), std::string::npos);
        }
        if (c.fault == kWalkFails)
            SetPDFWalkFault(3);
        if (c.fault == kReadOnlyFolder) {
            locked = std::make_unique<TReadOnlyPath>(scratch.Path("docs"));
            ASSERT_TRUE(locked->Refused());
        }
        if (c.fault == kDiskFull)
            SetReplacementFault([](const char* path) { return std::strstr(path, "manual.pdf") ? ENOSPC : 0; });
        // Whatever the fault, the move reports kMissing and chapter.pdf stays where it was.
        EXPECT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kMissing);
        // Each fault is undone before the checks, so the snapshot, qpdf and the link count run
        // against an unhindered system.
        locked.reset();
        SetPDFWalkFault(0);
        SetReplacementFault(nullptr);
        SetDocumentLibraryPath(nullptr);
        EXPECT_EQ(Snapshot(), before);
        // Exactly one file is reported unchanged, and it is the manual.
        ASSERT_EQ(GetUnchangedFiles().size(), 1u) << GetOperationMessage();
        EXPECT_NE(GetUnchangedFiles()[0].find("manual.pdf"), std::string::npos);
        // The errno's text from strerror must appear in the operation message.
        int error = c.fault == kDiskFull ? ENOSPC : c.error;
        if (error) {
            EXPECT_NE(GetOperationMessage().find(std::strerror(error)), std::string::npos) << GetOperationMessage();
        }
        EXPECT_TRUE(QpdfChecks(scratch.Path("docs/manual.pdf")));
        // The site still records the link at its old place, matching the file on disk.
        EXPECT_EQ(Links(URL("docs/manual.pdf")).count("parts/chapter.pdf"), 1u);
    }
    // With nothing in the way the move goes through.
    EXPECT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kOK) << GetOperationMessage();
    // The final move starts the library again after the case that unloaded it.
    EXPECT_TRUE(IsDocumentLibraryStarted());
}

TEST_F(PDFLinks, AFullFileSystemLeavesTheDocumentAsItWas) {
    // The site is placed on a file system of one megabyte so that it can be filled.
    TFullDisk disk(site, "1m");
    MakeSite();
    Load();
    // The disk is filled only after the site is made and loaded, so the fault affects nothing but
    // the rewrite.
    disk.FillUp();
    const auto before = Snapshot();
    EXPECT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kMissing);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_NE(GetOperationMessage().find("manual.pdf"), std::string::npos) << GetOperationMessage();
    // Once there is room again, the same move succeeds and the document passes qpdf's check.
    disk.Room();
    EXPECT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kOK) << GetOperationMessage();
    EXPECT_TRUE(QpdfChecks(scratch.Path("docs/manual.pdf")));
}

// Unlinking the target removes whole entries: the link annotation with its /D intro, the
// bookmark's and the open action's /F, and the URI to chapter.pdf#page=2.
TEST_F(PDFLinks, UnlinkingATargetRemovesTheLinksToIt) {
    MakeSite();
    Load();
    ASSERT_EQ(URL("parts/chapter.pdf")->UnlinkURL(nullptr), TURL::kOK) << GetOperationMessage();
    // The error is empty after a successful job.
    EXPECT_EQ(GetPDFError(), "");
    EXPECT_EQ(Links(URL("docs/manual.pdf")).count("parts/chapter.pdf"), 0u);
    const std::string manual = scratch.Path("docs/manual.pdf");
    EXPECT_TRUE(QpdfChecks(manual));
    EXPECT_EQ(LinksForQpdf(manual), (std::vector<std::string>{"Dests start", "F ../parts/beep.wav",
                                                              "F ../parts/clip.mov", "URI guide.html#part",
                                                              "URI http://example.org/x.pdf#y"}));
    // A movie whose file is unlinked goes.
    ASSERT_EQ(URL("parts/clip.mov")->UnlinkURL(nullptr), TURL::kOK) << GetOperationMessage();
    // The movie annotation goes entirely, since its file was unlinked. The sound is kept.
    EXPECT_EQ(LinksForQpdf(manual), (std::vector<std::string>{"Dests start", "F ../parts/beep.wav",
                                                              "URI guide.html#part",
                                                              "URI http://example.org/x.pdf#y"}));
}

// A document that needs a password shows no links and may not be changed.
TEST_F(PDFLinks, ADocumentThatNeedsAPasswordIsLeftAlone) {
    MakeSite();
    // The status starts at -1 so that a Capture that never sets it fails the assertion.
    int status = -1;
    // RC4 of 128 bits: a security handler the library reads, so that it asks for the password.
    Capture("qpdf --allow-weak-crypto --encrypt user owner 128 --use-aes=n -- " +
                Quote(scratch.Path("docs/manual.pdf")) + " " + Quote(scratch.Path("docs/locked.pdf")),
            &status);
    ASSERT_EQ(status, 0);
    Load();
    TSiteURL* locked = URL("docs/locked.pdf");
    // A document that needs a password has no links collected.
    EXPECT_EQ(locked->GetNumberOfLinks(), 0u);
    EXPECT_EQ(CanModifyDocument(scratch.Path("docs/locked.pdf").c_str()), 0);
    EXPECT_EQ(locked->CanBeModified(1), 0);
    // The unencrypted original can still be modified.
    EXPECT_EQ(CanModifyDocument(scratch.Path("docs/manual.pdf").c_str()), 1);
}

// The target moves to another file system (a tmpfs of the test's own, as root): the document
// names its new place all the same.
TEST_F(PDFLinks, ATargetMovedToAnotherFileSystemIsFollowed) {
    MakeSite();
    const std::string archive = scratch.Path("archive");
    // The archive becomes a file system of its own. The assertion lets a run without root go on
    // with archive on the same file system.
    TFullDisk other(archive, "1m");
    ASSERT_TRUE(other.Mounted() || geteuid() != 0);
    Load();
    ASSERT_EQ(URL("parts/chapter.pdf")->MoveFileA(URL("archive/"), nullptr), TURL::kOK) << GetOperationMessage();
    // The file is moved, not copied: it exists in the archive and is gone from parts.
    EXPECT_TRUE(fs::exists(archive + "/chapter.pdf"));
    EXPECT_FALSE(fs::exists(scratch.Path("parts/chapter.pdf")));
    const std::string manual = scratch.Path("docs/manual.pdf");
    EXPECT_TRUE(QpdfChecks(manual));
    std::vector<std::string> links = LinksForQpdf(manual);
    // All three remote go-to entries, and the URI with its fragment, name the new place.
    EXPECT_EQ(std::count(links.begin(), links.end(), "F ../archive/chapter.pdf"), 3);
    EXPECT_EQ(std::count(links.begin(), links.end(), "URI ../archive/chapter.pdf#page=2"), 1);
}

namespace {

// The copied Debian reference with a document of its own, made through Dorrick, that links
// into it.
class PDFInTheReference : public CopiedReference {
protected:
    PDFInTheReference() {
        InstallLinkCollectors();
        LoadDocumentLibrary();
        fs::create_directories(site + "/print");
        // The document links into the copied reference: two URIs and a remote go-to, plus the
        // bookmark and open action to index.en.html.
        EXPECT_EQ(MakeDocument(site + "/print/reference.pdf",
                               {{"URI", "../ch02.en.html#_debian_package_management_prerequisites"},
                                {"URI", "../images/next.png"},
                                {"GoToR", "../ch02.en.html"}},
                               "../index.en.html"),
                  0);
        // The site is loaded only after the document exists, so its links are collected.
        Load();
    }
};

}  // namespace

// A folder the document links into moves and a page it names is renamed, as on any site: the
// document names the new places, qpdf reads it whole, and linkchecker finds no page link broken
// that was not broken before.
TEST_F(PDFInTheReference, TheDocumentFollowsAFolderMoveAndAPageRename) {
    // Links that were already broken before the changes are allowed to stay broken.
    std::vector<std::string> brokenBefore = BrokenForLinkchecker(site);
    TSiteURL* document = URL("print/reference.pdf");
    // Four links: ch02.en.html with its fragment (kept, since it names an HTML page),
    // images/next.png, ch02.en.html without a fragment, and index.en.html, which the bookmark and
    // open action share.
    ASSERT_EQ(document->GetNumberOfLinks(), 4u);
    fs::create_directory(site + "/art");
    // images/ moves inside art/, so next.png becomes art/images/next.png.
    ASSERT_EQ(URL("images/")->MoveDirectory(URL("art/"), nullptr), TURL::kOK) << GetOperationMessage();
    ASSERT_EQ(URL("ch02.en.html")->RenameFile("packages.en.html", nullptr), TURL::kOK) << GetOperationMessage();
    const std::string path = site + "/print/reference.pdf";
    EXPECT_TRUE(QpdfChecks(path));
    // The URI keeps its fragment after the rename. The /F entries to index.en.html are unchanged.
    EXPECT_EQ(LinksForQpdf(path), (std::vector<std::string>{
                                      "Dests start",
                                      "F ../index.en.html",
                                      "F ../index.en.html",
                                      "F ../packages.en.html",
                                      "URI ../art/images/next.png",
                                      "URI ../packages.en.html#_debian_package_management_prerequisites",
                                  }));
    EXPECT_EQ(BrokenForLinkchecker(site), brokenBefore);
}

// Renaming a named destination of a document renames its key and the links of pages to it.
TEST_F(PDFLinks, ANamedDestinationIsRenamedWithTheLinksToIt) {
    MakeSite();
    // The page links to the named destination, so renaming the destination must rewrite the page
    // as well.
    Put("docs/guide.html", "<a name=\"part\"></a><a href=\"manual.pdf#start\">the start</a>");
    Load();
    TSiteURL* start = URL("docs/manual.pdf#start");
    ASSERT_TRUE(start->GetLoaded());
    // The anchor is renamed through the site, which changes the key in the document's /Dests and
    // the link in the page.
    ASSERT_EQ(start->RenameAnchor("begin", nullptr), TURL::kOK) << GetOperationMessage();
    const std::string manual = scratch.Path("docs/manual.pdf");
    EXPECT_TRUE(QpdfChecks(manual));
    std::vector<std::string> links = LinksForQpdf(manual);
    // The old key is gone and the new one appears exactly once, so the key was renamed rather than
    // added.
    EXPECT_EQ(std::count(links.begin(), links.end(), "Dests begin"), 1);
    EXPECT_EQ(std::count(links.begin(), links.end(), "Dests start"), 0);
    EXPECT_EQ(ScratchFolder::Contents(scratch.Path("docs/guide.html")),
              "<a name=\"part\"></a><a href=\"manual.pdf#begin\">the start</a>");
}
