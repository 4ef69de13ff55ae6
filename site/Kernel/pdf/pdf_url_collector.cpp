// The links of portable documents: one walk over a document's open action, catalogue and page
// actions, bookmarks, annotations and named destinations, which collects, fixes or deletes.
#include "site/Kernel/pdf/pdf_url_collector.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "site/Kernel/file_replace.h"
#include "site/Kernel/pdf/document_library.h"
#include "site/Kernel/pdf/dorrick_entries_private.h"

inline namespace brevane {

namespace {

std::string gPDFError;
int gWalkFault = 0;
int gActionsMet = 0;

const TDorrickEntries& D() { return Dorrick(); }
const TDorrickAtoms& At() { return DorrickAtoms(); }

// The library's text for a code.
std::string ErrorText(QKErrorCode code) {
    char text[2000];
    D().QKGetErrorString(code, text, sizeof text);
    return text;
}

[[noreturn]] void Fail(long code, const std::string& why) {
    gPDFError = why;
    throw code;
}

bool IsType(ObxObj obj, int32_t type) { return Checked(D().ObxObjGetType, obj) == type; }

// The entry of the dictionary, or a null object.
ObxObj Entry(ObxObj dict, QKAtom key) {
    if (!IsType(dict, ObxTypeDict) || !Checked(D().ObxDictKnown, dict, key))
        return Checked(D().ObxNewNull);
    return Checked(D().ObxDictGet, dict, key);
}

std::string StringOf(ObxObj obj) {
    int32_t length = 0;
    uint8_t* bytes = Checked(D().ObxStringValue, obj, &length);
    return bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)) : "";
}

std::string DIPath(PDFileSpec spec) {
    char path[2048] = {};
    Checked(D().PDFileSpecGetDIPath, spec, path, static_cast<int32_t>(sizeof path));
    return std::string(path, strnlen(path, sizeof path));
}

// The pairs of a dictionary, read before any of them is changed.
std::vector<std::pair<ObxObj, ObxObj>> Pairs(ObxObj dict) {
    std::vector<std::pair<ObxObj, ObxObj>> pairs;
    if (!IsType(dict, ObxTypeDict))
        return pairs;
    auto take = [](ObxObj key, ObxObj value, void* list) -> QKBool {
        static_cast<std::vector<std::pair<ObxObj, ObxObj>>*>(list)->push_back({key, value});
        return 1;
    };
    Checked(D().ObxObjEnum, dict, static_cast<ObxObjEnumProc>(take), static_cast<void*>(&pairs));
    return pairs;
}

bool IsFileAction(QKAtom subtype) {
    const TDorrickAtoms& a = At();
    return subtype == a.GoToR || subtype == a.Launch || subtype == a.Sound || subtype == a.SubmitForm ||
           subtype == a.ImportData;
}

// An open document of the library; closed with the object.
class TPDFDoc {
public:
    explicit TPDFDoc(const std::string& path) {
        LoadDocumentLibrary();
        QKPathName name = Checked(D().QKPathFromPlatformPath, path.c_str());
        try {
            fDoc = Checked(D().PDDocOpen, name, static_cast<QKFileSys*>(nullptr), static_cast<PDAuthProc>(nullptr),
                           static_cast<QKBool>(1));
        } catch (const TDorrickRaise& raise) {
            D().QKFileSysReleasePathName(nullptr, name);
            if (raise.code == pdErrNeedPassword)
                return;
            Fail(EBADMSG, path + " could not be read as a portable document: " + ErrorText(raise.code));
        }
        D().QKFileSysReleasePathName(nullptr, name);
        try {
            fPermissions = Checked(D().PDDocGetPermissions, fDoc);
        } catch (const TDorrickRaise& raise) {
            Close();
            Fail(EBADMSG, path + " could not be read as a portable document: " + ErrorText(raise.code));
        }
    }
    ~TPDFDoc() { Close(); }
    TPDFDoc(const TPDFDoc&) = delete;
    TPDFDoc& operator=(const TPDFDoc&) = delete;

    void Close() {
        if (!fDoc)
            return;
        try {
            Checked(D().PDDocClose, fDoc);
        } catch (const TDorrickRaise&) {
        }
        fDoc = nullptr;
    }
    PDDoc Get() const { return fDoc; }
    uint32_t GetPermissions() const { return fPermissions; }

private:
    PDDoc fDoc = nullptr;
    uint32_t fPermissions = 0;
};

// The walk over one document; each job says what it does with an action, a bookmark, an
// annotation and the named destinations. A raise anywhere leaves as a TDorrickRaise.
class TPDFWalk {
public:
    TPDFWalk(TPDFURLCollector& collector, PDDoc doc)
        : fCollector(collector), fDoc(doc), fObxDoc(Checked(D().PDDocGetObxDoc, doc)) {}
    virtual ~TPDFWalk() = default;

    void Run() {
        gActionsMet = 0;
        ObxObj open = Checked(D().PDDocGetOpenAction, fDoc);
        if (Checked(D().PDActionIsValid, open))
            OpenAction(open);
        ObxObj root = Checked(D().ObxDocGetRoot, fObxDoc);
        Actions(Entry(root, At().AA));
        PDBookmark top = Checked(D().PDDocGetBookmarkRoot, fDoc);
        if (Checked(D().PDBookmarkIsValid, top))
            for (PDBookmark kid = Checked(D().PDBookmarkGetFirstChild, top); Checked(D().PDBookmarkIsValid, kid);) {
                PDBookmark next = Checked(D().PDBookmarkGetNext, kid);
                Bookmark(kid);
                kid = next;
            }
        int32_t pages = Checked(D().PDDocGetNumPages, fDoc);
        for (int32_t i = 0; i < pages; ++i) {
            PDPage page = Checked(D().PDDocAcquirePage, fDoc, i);
            try {
                Actions(Entry(Checked(D().PDPageGetObxObj, page), At().AA));
                for (int32_t a = 0; a < Checked(D().PDPageGetNumAnnots, page);) {
                    PDAnnot annot = Checked(D().PDPageGetAnnot, page, a);
                    if (Checked(D().PDAnnotIsValid, annot) && Annot(annot)) {
                        Checked(D().PDPageRemoveAnnot, page, a);
                        fChanged = true;
                    } else {
                        ++a;
                    }
                }
            } catch (...) {
                Checked(D().PDPageRelease, page);
                throw;
            }
            Checked(D().PDPageRelease, page);
        }
        ObxObj dests = Entry(root, At().Dests);
        if (IsType(dests, ObxTypeDict))
            Dests(dests);
    }
    bool Changed() const { return fChanged; }

protected:
    virtual void OpenAction(PDAction action) { Action(action, Checked(D().ObxNewNull)); }
    // An action; owner is the dictionary that holds it (a null object for the open action and
    // the values of "AA").
    void Action(PDAction action, ObxObj owner) {
        if (gWalkFault && ++gActionsMet == gWalkFault)
            throw TDorrickRaise{genErrGeneral};
        Visit(action, owner);
    }
    virtual void Visit(PDAction action, ObxObj owner) = 0;
    virtual void Actions(ObxObj aa) {
        for (const auto& [key, value] : Pairs(aa)) {
            PDAction action = Checked(D().PDActionFromObxObj, value);
            if (Checked(D().PDActionIsValid, action))
                Action(action, Checked(D().ObxNewNull));
        }
    }
    virtual void Bookmark(PDBookmark bookmark) {
        ObxObj dict = Checked(D().PDBookmarkGetObxObj, bookmark);
        Actions(Entry(dict, At().AA));
        PDAction action = Checked(D().PDBookmarkGetAction, bookmark);
        if (Checked(D().PDActionIsValid, action))
            Action(action, dict);
        for (PDBookmark kid = Checked(D().PDBookmarkGetFirstChild, bookmark); Checked(D().PDBookmarkIsValid, kid);) {
            PDBookmark next = Checked(D().PDBookmarkGetNext, kid);
            Bookmark(kid);
            kid = next;
        }
    }
    // Answers whether the annotation is to go.
    virtual bool Annot(PDAnnot annot) {
        ObxObj dict = Checked(D().PDAnnotGetObxObj, annot);
        Actions(Entry(dict, At().AA));
        if (Checked(D().PDAnnotGetSubtype, annot) == At().Link) {
            PDAction action = Checked(D().PDLinkAnnotGetAction, annot);
            if (Checked(D().PDActionIsValid, action))
                Action(action, dict);
        }
        ObxObj holder = MediaHolder(annot, dict);
        if (IsType(holder, ObxTypeDict))
            Media(holder);
        return false;
    }
    // The dictionary whose "F" names the file of a movie or sound annotation.
    virtual void Media(ObxObj) {}
    virtual void Dests(ObxObj dests) = 0;

    // That dictionary: a movie's "Movie", a sound annotation itself; a null object for others.
    static ObxObj MediaHolder(PDAnnot annot, ObxObj dict) {
        QKAtom subtype = Checked(D().PDAnnotGetSubtype, annot);
        if (subtype == At().Movie)
            return Entry(dict, At().Movie);
        return subtype == At().Sound ? dict : Checked(D().ObxNewNull);
    }
    static std::string MediaPath(ObxObj holder) {
        ObxObj file = Entry(holder, At().F);
        if (IsType(file, ObxTypeNull))
            return "";
        PDFileSpec spec = Checked(D().PDFileSpecFromObxObj, file);
        return Checked(D().PDFileSpecIsValid, spec) ? DIPath(spec) : "";
    }

    // The URI text and the path of the file a file action names; empty for none.
    static std::string URI(PDAction action, std::string* fragment) {
        ObxObj uri = Entry(Checked(D().PDActionGetObxObj, action), At().URI);
        return IsType(uri, ObxTypeString) ? TPDFURLCollector::URIText(StringOf(uri).substr(0, 2047), fragment) : "";
    }
    static std::string FilePath(PDAction action) {
        PDFileSpec spec = Checked(D().PDActionGetFileSpec, action);
        return Checked(D().PDFileSpecIsValid, spec) ? DIPath(spec) : "";
    }
    ObxObj String(const std::string& text) {
        return Checked(D().ObxNewString, fObxDoc, static_cast<QKBool>(0), static_cast<const void*>(text.data()),
                       static_cast<int32_t>(text.size()));
    }

    TPDFURLCollector& fCollector;
    PDDoc fDoc;
    ObxDoc* fObxDoc;
    bool fChanged = false;
};

class TCollectWalk : public TPDFWalk {
public:
    using TPDFWalk::TPDFWalk;
    std::vector<std::string> links, anchors;

protected:
    void Visit(PDAction action, ObxObj) override {
        QKAtom subtype = Checked(D().PDActionGetSubtype, action);
        std::string text = subtype == At().URI ? URI(action, nullptr) : IsFileAction(subtype) ? FilePath(action) : "";
        if (!text.empty())
            links.push_back(text);
    }
    void Media(ObxObj holder) override {
        std::string path = MediaPath(holder);
        if (!path.empty())
            links.push_back(path);
    }
    void Dests(ObxObj dests) override {
        for (const auto& [key, value] : Pairs(dests))
            if (IsType(key, ObxTypeName))
                anchors.push_back(Checked(D().QKAtomGetString, Checked(D().ObxNameValue, key)));
    }
};

class TFixupWalk : public TPDFWalk {
public:
    using TPDFWalk::TPDFWalk;

protected:
    // The new text of a link; answers false when it stays.
    bool Translate(const std::string& text, std::string& now) {
        const char* answer = fCollector.TranslateURL(text.c_str());
        if (!answer || answer == text.c_str() || text == answer)
            return false;
        now = answer;
        return true;
    }
    void Visit(PDAction action, ObxObj owner) override {
        QKAtom subtype = Checked(D().PDActionGetSubtype, action);
        ObxObj dict = Checked(D().PDActionGetObxObj, action);
        std::string now;
        if (subtype == At().URI) {
            std::string fragment;
            std::string text = URI(action, &fragment);
            if (text.empty() || !Translate(text, now))
                return;
            fChanged = true;
            if (now.empty()) {
                Checked(D().ObxDictRemove, dict, At().URI);
                return;
            }
            // The part of the target the URI names goes with it.
            Checked(D().ObxDictPut, dict, At().URI, String(now + fragment));
        } else if (IsFileAction(subtype)) {
            std::string path = FilePath(action);
            if (!path.empty() && Translate(path, now))
                WritePath(dict, now, path);
        } else if (subtype == At().GoTo) {
            ObxObj dest = Checked(D().PDActionGetDest, action);
            if (!IsType(dest, ObxTypeName))
                return;
            std::string text = std::string("#") + Checked(D().QKAtomGetString, Checked(D().ObxNameValue, dest));
            if (!Translate(text, now) || now.find('#') == std::string::npos)
                return;
            PutDestination(IsType(owner, ObxTypeNull) ? dict : owner, now.substr(now.find('#') + 1));
        }
    }
    void Media(ObxObj holder) override {
        std::string path = MediaPath(holder), now;
        if (!path.empty() && Translate(path, now))
            WritePath(holder, now, path);
    }
    void Dests(ObxObj dests) override {
        for (const auto& [key, value] : Pairs(dests)) {
            if (!IsType(key, ObxTypeName))
                continue;
            std::string name = Checked(D().QKAtomGetString, Checked(D().ObxNameValue, key));
            const char* renamed = fCollector.RenameAnchorName(name.c_str());
            if (!renamed || name == renamed)
                continue;
            QKAtom atom = Checked(D().QKAtomFromString, renamed);
            Checked(D().ObxDictRemove, dests, Checked(D().ObxNameValue, key));
            Checked(D().ObxDictPut, dests, atom, value);
            fChanged = true;
        }
    }

private:
    // A changed path into the dictionary's file entry "F", and its destination "D".
    void WritePath(ObxObj dict, const std::string& now, const std::string& old) {
        ObxObj spec = Entry(dict, At().F);
        fChanged = true;
        if (now.empty()) {
            if (!old.empty())
                Checked(D().ObxDictRemove, dict, At().F);
            return;
        }
        size_t mark = now.find('#');
        std::string path = now.substr(0, mark);
        if (IsType(spec, ObxTypeString)) {
            Checked(D().ObxDictPut, dict, At().F, String(path));
        } else if (IsType(spec, ObxTypeDict) && IsType(Entry(spec, At().F), ObxTypeString)) {
            Checked(D().ObxDictPut, spec, At().F, String(path));
        }
        size_t oldMark = old.find('#');
        std::string oldPart = oldMark == std::string::npos ? "" : old.substr(oldMark + 1);
        std::string newPart = mark == std::string::npos ? "" : now.substr(mark + 1);
        if (oldPart == newPart)
            return;
        if (newPart.empty())
            Checked(D().ObxDictPut, dict, At().D, Checked(D().ObxNewNull));
        else
            Checked(D().ObxDictPut, dict, At().D,
                    Checked(D().ObxNewName, fObxDoc, static_cast<QKBool>(0), Checked(D().QKAtomFromString, newPart.c_str())));
    }
    void PutDestination(ObxObj dict, const std::string& name) {
        ObxObj value = Checked(D().ObxNewName, fObxDoc, static_cast<QKBool>(0), Checked(D().QKAtomFromString, name.c_str()));
        fChanged = true;
        if (Checked(D().ObxDictKnown, dict, At().D))
            Checked(D().ObxDictPut, dict, At().D, value);
        else if (Checked(D().ObxDictKnown, dict, At().Dest))
            Checked(D().ObxDictPut, dict, At().Dest, value);
        else if (IsType(Entry(dict, At().A), ObxTypeDict))
            Checked(D().ObxDictPut, Entry(dict, At().A), At().D, value);
    }
};

class TDeleteWalk : public TPDFWalk {
public:
    using TPDFWalk::TPDFWalk;

protected:
    bool Names(PDAction action) {
        QKAtom subtype = Checked(D().PDActionGetSubtype, action);
        std::string text;
        if (subtype == At().URI)
            text = URI(action, nullptr);
        else if (IsFileAction(subtype))
            text = FilePath(action);
        else if (subtype == At().GoTo) {
            ObxObj dest = Checked(D().PDActionGetDest, action);
            if (IsType(dest, ObxTypeName))
                text = std::string("#") + Checked(D().QKAtomGetString, Checked(D().ObxNameValue, dest));
        }
        return !text.empty() && fCollector.IsTarget(text.c_str());
    }
    void OpenAction(PDAction action) override {
        if (Names(action)) {
            Checked(D().PDDocSetOpenAction, fDoc, Checked(D().ObxNewNull));
            fChanged = true;
        }
    }
    void Visit(PDAction, ObxObj) override {}
    void Actions(ObxObj aa) override {
        for (const auto& [key, value] : Pairs(aa)) {
            PDAction action = Checked(D().PDActionFromObxObj, value);
            if (Checked(D().PDActionIsValid, action) && IsType(key, ObxTypeName) && Names(action)) {
                Checked(D().ObxDictRemove, aa, Checked(D().ObxNameValue, key));
                fChanged = true;
            }
        }
    }
    void Bookmark(PDBookmark bookmark) override {
        Actions(Entry(Checked(D().PDBookmarkGetObxObj, bookmark), At().AA));
        for (PDBookmark kid = Checked(D().PDBookmarkGetFirstChild, bookmark); Checked(D().PDBookmarkIsValid, kid);) {
            PDBookmark next = Checked(D().PDBookmarkGetNext, kid);
            Bookmark(kid);
            kid = next;
        }
        PDAction action = Checked(D().PDBookmarkGetAction, bookmark);
        if (!Checked(D().PDActionIsValid, action) || !Names(action))
            return;
        fChanged = true;
        if (Checked(D().PDBookmarkHasChildren, bookmark))
            Checked(D().PDBookmarkSetAction, bookmark, Checked(D().ObxNewNull));
        else
            Checked(D().PDBookmarkDestroy, bookmark);
    }
    bool Annot(PDAnnot annot) override {
        ObxObj dict = Checked(D().PDAnnotGetObxObj, annot);
        Actions(Entry(dict, At().AA));
        ObxObj holder = MediaHolder(annot, dict);
        if (IsType(holder, ObxTypeDict)) {
            std::string path = MediaPath(holder);
            return !path.empty() && fCollector.IsTarget(path.c_str());
        }
        if (Checked(D().PDAnnotGetSubtype, annot) != At().Link)
            return false;
        PDAction action = Checked(D().PDLinkAnnotGetAction, annot);
        return Checked(D().PDActionIsValid, action) && Names(action);
    }
    void Dests(ObxObj dests) override {
        for (const auto& [key, value] : Pairs(dests)) {
            if (!IsType(key, ObxTypeName))
                continue;
            std::string text = std::string("#") + Checked(D().QKAtomGetString, Checked(D().ObxNameValue, key));
            if (fCollector.IsTarget(text.c_str())) {
                Checked(D().ObxDictRemove, dests, Checked(D().ObxNameValue, key));
                fChanged = true;
            }
        }
    }
};

// Opens the document, runs the job's walk over it and, when it changed something, saves it
// whole beside itself and puts that in its place. Nothing is saved after a failed walk.
template <class Walk>
void ChangeDocument(TPDFURLCollector& collector, const std::string& path) {
    gPDFError.clear();
    TPDFDoc doc(path);
    if (!doc.Get())
        return;  // a password is needed: nothing can change
    Walk walk(collector, doc.Get());
    bool save;
    try {
        walk.Run();
        save = walk.Changed() || (Checked(D().PDDocGetFlags, doc.Get()) & PDDocNeedsSave);
    } catch (const TDorrickRaise& raise) {
        Fail(EBADMSG, "The links of " + path + " could not be changed, and it was left as it was: " +
                          ErrorText(raise.code));
    }
    if (!save)
        return;
    std::string temp = MakeTempName(path.c_str());
    if (temp.empty())
        Fail(errno ? errno : EIO, "No temporary file could be made beside " + path);
    QKPathName name = nullptr;
    try {
        name = Checked(D().QKPathFromPlatformPath, temp.c_str());
        Checked(D().PDDocSave, doc.Get(), static_cast<uint16_t>(PDSaveFull | PDSaveCopy), name,
                static_cast<QKFileSys*>(nullptr), static_cast<ObxProgressMonitor*>(nullptr), static_cast<void*>(nullptr));
    } catch (const TDorrickRaise& raise) {
        if (name)
            D().QKFileSysReleasePathName(nullptr, name);
        std::remove(temp.c_str());
        Fail(EIO, path + " could not be saved, and was left as it was: " + ErrorText(raise.code));
    }
    D().QKFileSysReleasePathName(nullptr, name);
    doc.Close();
    try {
        PutInPlace(path.c_str(), temp.c_str());
    } catch (long code) {
        Fail(code, path + " could not be put in place: " + std::strerror(static_cast<int>(code)));
    }
}

// The document's title in the program's code page: text written as UTF-16 (after FE FF) keeps
// the characters that page has, each other one a "?".
std::string Title(PDDoc doc) {
    char buffer[2048] = {};
    int32_t length = Checked(D().PDDocGetInfo, doc, "Title", buffer, static_cast<int32_t>(sizeof buffer));
    std::string title(buffer, strnlen(buffer, std::min<size_t>(sizeof buffer, length > 0 ? size_t(length) : 0)));
    if (length >= 2 && static_cast<unsigned char>(buffer[0]) == 0xFE && static_cast<unsigned char>(buffer[1]) == 0xFF) {
        title.clear();
        for (int32_t i = 2; i + 1 < length && i + 1 < static_cast<int32_t>(sizeof buffer); i += 2) {
            unsigned rune = static_cast<unsigned char>(buffer[i]) << 8 | static_cast<unsigned char>(buffer[i + 1]);
            title += rune && rune < 256 ? static_cast<char>(rune) : '?';
        }
    }
    return title;
}

}  // namespace

std::string TPDFURLCollector::URIText(const std::string& uri, std::string* fragment) {
    size_t mark = uri.find('#');
    if (fragment)
        fragment->clear();
    if (mark == std::string::npos || (mark > 0 && uri[mark - 1] == '?'))
        return uri;
    // An HTML page's part stays with it.
    size_t dot = uri.rfind('.', mark);
    size_t slash = uri.rfind('/', mark);
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && mark - dot - 1 <= 4 &&
        mark - dot - 1 >= 3) {
        std::string extension = uri.substr(dot + 1, 3);
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == "htm")
            return uri;
    }
    if (fragment)
        *fragment = uri.substr(mark);
    return uri.substr(0, mark);
}

void TPDFURLCollector::CollectURLs(TCompoundProgressIndicator*) {
    const std::string path = GetFileName();
    if (!IsPortableDocument(path.c_str())) {
        GetLocation()->SetType('????');
        return;
    }
    gPDFError.clear();
    TPDFDoc doc(path);
    if (!doc.Get() || !(doc.GetPermissions() & 0x8001))
        return;
    TCollectWalk walk(*this, doc.Get());
    std::string title;
    try {
        title = Title(doc.Get());
        walk.Run();
    } catch (const TDorrickRaise& raise) {
        Fail(EBADMSG, "The links of " + path + " could not be read: " + ErrorText(raise.code));
    }
    if (!title.empty())
        SetTitle(title.c_str());
    for (const std::string& link : walk.links)
        AddLink(link.c_str());
    for (const std::string& anchor : walk.anchors)
        AddAnchor(anchor.c_str());
}

void TPDFURLCollector::FixupURLs(int) {
    if (!CheckFile())
        return;
    ChangeDocument<TFixupWalk>(*this, GetFileName());
}

void TPDFURLCollector::DeleteURLs(int) {
    if (!CheckFile())
        return;
    ChangeDocument<TDeleteWalk>(*this, GetFileName());
}

const std::string& GetPDFError() { return gPDFError; }

int IsPortableDocument(const char* path) {
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    return in.read(head, 5) && std::memcmp(head, "%PDF-", 5) == 0;
}

void SetPDFWalkFault(int action) { gWalkFault = action; }

namespace {

enum EEditing { kEditable, kForbidden, kUnreadable };

EEditing Editing(const char* path) {
    try {
        TPDFDoc doc(path);
        return doc.Get() && (doc.GetPermissions() & 0x8008) != 0 ? kEditable : kForbidden;
    } catch (long code) {
        if (code == ELIBACC)
            throw;
        return kUnreadable;
    }
}

}  // namespace

int CanModifyDocument(const char* path) { return Editing(path) == kEditable; }

int DocumentForbidsEditing(const char* path) { return Editing(path) == kForbidden; }

}  // namespace brevane
