#pragma once
// The entries of Dorrick the site core calls, found by name in the library it binds, and the
// call through an exception frame that turns a raise into a thrown TDorrickRaise.

#include <setjmp.h>

#include <type_traits>

#include "doclib/include/obx_objects.h"
#include "doclib/include/pd_action.h"
#include "doclib/include/pd_annot.h"
#include "doclib/include/pd_bookmark.h"
#include "doclib/include/pd_doc.h"
#include "doclib/include/pd_file_spec.h"
#include "doclib/include/pd_page.h"
#include "doclib/include/pd_save.h"
#include "doclib/include/qk_atoms.h"
#include "doclib/include/qk_exceptions.h"
#include "doclib/include/qk_files.h"
#include "doclib/include/xpk_init.h"

inline namespace brevane {

// One list of the entries, expanded into the table's members and into their binding.
#define BREVANE_DORRICK_ENTRIES(X)                                                                              \
    X(XPKInit) X(XPKTerm) X(QKGetErrorString) X(QKPushExceptionFrame) X(QKPopExceptionFrame)                    \
    X(QKGetExceptionErrorCode) X(RestoreFrame) X(QKAtomFromString) X(QKAtomGetString) X(QKPathFromPlatformPath) \
    X(QKFileSysReleasePathName) X(PDDocOpen) X(PDDocClose) X(PDDocGetFlags) X(PDDocGetPermissions) X(PDDocSave)  \
    X(PDDocGetInfo) X(PDDocGetOpenAction) X(PDDocSetOpenAction) X(PDDocGetObxDoc) X(PDDocGetBookmarkRoot)        \
    X(PDDocGetNumPages) X(PDDocAcquirePage) X(PDPageRelease) X(PDPageGetObxObj) X(PDPageGetNumAnnots)            \
    X(PDPageGetAnnot) X(PDPageRemoveAnnot) X(PDActionIsValid) X(PDActionGetSubtype) X(PDActionGetFileSpec)       \
    X(PDActionGetDest) X(PDActionFromObxObj) X(PDActionGetObxObj) X(PDFileSpecIsValid) X(PDFileSpecFromObxObj)   \
    X(PDFileSpecGetDIPath) X(PDAnnotIsValid) X(PDAnnotGetSubtype) X(PDAnnotGetObxObj) X(PDLinkAnnotGetAction)   \
    X(PDBookmarkIsValid) X(PDBookmarkGetObxObj) X(PDBookmarkGetFirstChild) X(PDBookmarkGetNext)                \
    X(PDBookmarkHasChildren) X(PDBookmarkGetAction) X(PDBookmarkSetAction) X(PDBookmarkDestroy) X(ObxObjGetType) \
    X(ObxDocGetRoot) X(ObxDictGet) X(ObxDictKnown) X(ObxDictPut) X(ObxDictRemove) X(ObxNewString) X(ObxNewName)  \
    X(ObxNewNull) X(ObxStringValue) X(ObxNameValue) X(ObxObjEnum)

struct TDorrickEntries {
#define BREVANE_DORRICK_MEMBER(name) decltype(&::name) name = nullptr;
    BREVANE_DORRICK_ENTRIES(BREVANE_DORRICK_MEMBER)
#undef BREVANE_DORRICK_MEMBER
};

// The bound entries; only after LoadDocumentLibrary succeeded.
const TDorrickEntries& Dorrick();

// What a call raised.
struct TDorrickRaise {
    QKErrorCode code;
};

// Calls the entry under an exception frame of its own: a raise comes back here (nothing with a
// destructor lives in this frame) and leaves as a TDorrickRaise.
template <class R, class... P, class... A>
R Checked(R (*entry)(P...), A... args) {
    const TDorrickEntries& d = Dorrick();
    jmp_buf buffer;
    d.QKPushExceptionFrame(&buffer, d.RestoreFrame);
    if (setjmp(buffer) == 0) {
        if constexpr (std::is_void_v<R>) {
            entry(args...);
            d.QKPopExceptionFrame();
            return;
        } else {
            R answer = entry(args...);
            d.QKPopExceptionFrame();
            return answer;
        }
    }
    d.QKPopExceptionFrame();
    throw TDorrickRaise{d.QKGetExceptionErrorCode()};
}

// The names the walks use, made once at start.
struct TDorrickAtoms {
    QKAtom A, AA, Annot, D, Dest, Dests, F, GoTo, GoToR, ImportData, Launch, Link, Movie, Sound, SubmitForm, URI;
};
const TDorrickAtoms& DorrickAtoms();

}  // namespace brevane
