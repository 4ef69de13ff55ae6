/*
 * Wraps each notification in a typed function that forwards to QVBroadcast with its fixed slot.
 * QVBroadcast calls each receiver through a function type built from the argument types it is
 * given. So the parameter types written here are the calling signature receivers must match:
 * int32_t counts and indexes, QKErrorCode, QKAtom and QKBool stay as declared. Document, page and
 * object types come from the caller's arguments.
 */
#pragma once
// The broadcast of each notification the library raises, with the arguments its receivers take.
// Documents and pages travel as their record pointers (any pointer type of the document layer),
// annotations, bookmarks and threads as their two-word object values (Obj). A source document
// of a page insertion is null when pages are created.

#include <type_traits>

#include "doclib/support/core/notifications.h"

// source is std::type_identity_t<Doc> so only doc deduces Doc; a null source, as when pages are
// created, then converts to Doc and reaches receivers as a Doc-typed null instead of making
// deduction fail.
template <class Doc>
inline void PDNotifyWillInsertPages(Doc doc, int32_t after, std::type_identity_t<Doc> source, int32_t firstSource, int32_t lastSource) {
  QVBroadcast(QVNotifyWillInsertPages, doc, after, source, firstSource, lastSource);
}

// The Did form repeats the Will form's arguments and adds the operation's error last; e.g.
// PDNotifyDidInsertPages(doc, 3, src, 0, 1, err) calls receiver(doc, 3, src, 0, 1, err,
// clientData).
template <class Doc>
inline void PDNotifyDidInsertPages(Doc doc, int32_t after, std::type_identity_t<Doc> source, int32_t firstSource, int32_t lastSource, QKErrorCode error) {
  QVBroadcast(QVNotifyDidInsertPages, doc, after, source, firstSource, lastSource, error);
}

// first and last give the range of doc's pages being replaced, firstSource and lastSource the
// range taken from source.
template <class Doc>
inline void PDNotifyWillReplacePages(Doc doc, int32_t first, int32_t last, std::type_identity_t<Doc> source, int32_t firstSource, int32_t lastSource) {
  QVBroadcast(QVNotifyWillReplacePages, doc, first, last, source, firstSource, lastSource);
}

template <class Doc>
inline void PDNotifyDidReplacePages(Doc doc, int32_t first, int32_t last, std::type_identity_t<Doc> source, int32_t firstSource, int32_t lastSource, QKErrorCode error) {
  QVBroadcast(QVNotifyDidReplacePages, doc, first, last, source, firstSource, lastSource, error);
}

// Integer arguments of other types are converted to int32_t by these parameters before packing, so
// receivers always read 32-bit values.
template <class Doc>
inline void PDNotifyWillMovePage(Doc doc, int32_t destination, int32_t page, int32_t samePage) {
  QVBroadcast(QVNotifyWillMovePage, doc, destination, page, samePage);
}

template <class Doc>
inline void PDNotifyDidMovePage(Doc doc, int32_t position, int32_t page, int32_t samePage, QKErrorCode error) {
  QVBroadcast(QVNotifyDidMovePage, doc, position, page, samePage, error);
}

template <class Doc>
inline void PDNotifyWillDeletePages(Doc doc, int32_t first, int32_t last) {
  QVBroadcast(QVNotifyWillDeletePages, doc, first, last);
}

template <class Doc>
inline void PDNotifyDidDeletePages(Doc doc, int32_t first, int32_t last, QKErrorCode error) {
  QVBroadcast(QVNotifyDidDeletePages, doc, first, last, error);
}

template <class Doc>
inline void PDNotifyPagesWillChange(Doc doc, int32_t kind, int32_t first, int32_t last) {
  QVBroadcast(QVNotifyPagesWillChange, doc, kind, first, last);
}

template <class Doc>
inline void PDNotifyPagesDidChange(Doc doc, int32_t kind, int32_t first, int32_t last, QKErrorCode error) {
  QVBroadcast(QVNotifyPagesDidChange, doc, kind, first, last, error);
}

template <class Doc>
inline void PDNotifyDocPagesChanged(Doc doc) {
  QVBroadcast(QVNotifyDocPagesChanged, doc);
}

// job1 and job2 are passed through as untyped pointers without being read here.
template <class Doc>
inline void PDNotifyWillPrintPages(Doc doc, int32_t first, int32_t last, void* job1, void* job2) {
  QVBroadcast(QVNotifyWillPrintPages, doc, first, last, job1, job2);
}

template <class Doc>
inline void PDNotifyDidPrintPages(Doc doc, int32_t first, int32_t last, QKErrorCode error) {
  QVBroadcast(QVNotifyDidPrintPages, doc, first, last, error);
}

template <class Doc>
inline void PDNotifyWillPrintPage(Doc doc, int32_t page, void* job) {
  QVBroadcast(QVNotifyWillPrintPage, doc, page, job);
}

template <class Doc>
inline void PDNotifyDidPrintPage(Doc doc, int32_t page, void* job, QKErrorCode error) {
  QVBroadcast(QVNotifyDidPrintPage, doc, page, job, error);
}

// Both Doc and Obj are deduced and no conversion happens on the way, so receivers must be written
// for exactly the value type the caller passes.
template <class Doc, class Obj>
inline void PDNotifyDidAddThread(Doc doc, Obj thread) {
  QVBroadcast(QVNotifyDidAddThread, doc, thread);
}

// The removed thread is identified by its index, while the add form passes the thread value
// itself.
template <class Doc>
inline void PDNotifyDidRemoveThread(Doc doc, int32_t index) {
  QVBroadcast(QVNotifyDidRemoveThread, doc, index);
}

template <class Doc>
inline void PDNotifyWillSaveDoc(Doc doc) {
  QVBroadcast(QVNotifyWillSaveDoc, doc);
}

template <class Doc>
inline void PDNotifyDidSaveDoc(Doc doc, QKErrorCode error) {
  QVBroadcast(QVNotifyDidSaveDoc, doc, error);
}

// The page is the only argument, so receivers take (page, clientData).
template <class Page>
inline void PDNotifyPageContentsDidChange(Page page) {
  QVBroadcast(QVNotifyPageContentsDidChange, page);
}

template <class Page, class Obj>
inline void PDNotifyWillAddAnnot(Page page, int32_t after, Obj annot) {
  QVBroadcast(QVNotifyWillAddAnnot, page, after, annot);
}

template <class Page, class Obj>
inline void PDNotifyDidAddAnnot(Page page, Obj annot, QKErrorCode error) {
  QVBroadcast(QVNotifyDidAddAnnot, page, annot, error);
}

template <class Page>
inline void PDNotifyWillRemoveAnnot(Page page, int32_t index) {
  QVBroadcast(QVNotifyWillRemoveAnnot, page, index);
}

template <class Page>
inline void PDNotifyDidRemoveAnnot(Page page, int32_t index, QKErrorCode error) {
  QVBroadcast(QVNotifyDidRemoveAnnot, page, index, error);
}

// The template lists Page first, but the arguments, and so the receiver's parameters, come as
// annot then page.
template <class Page, class Obj>
inline void PDNotifyDidCreateAnnot(Obj annot, Page page) {
  QVBroadcast(QVNotifyDidCreateAnnot, annot, page);
}

// key names the entry that changes; the Will form carries no error, the Did form below adds one.
template <class Obj>
inline void PDNotifyAnnotWillChange(Obj annot, QKAtom key) {
  QVBroadcast(QVNotifyAnnotWillChange, annot, key);
}

template <class Obj>
inline void PDNotifyAnnotDidChange(Obj annot, QKAtom key, QKErrorCode error) {
  QVBroadcast(QVNotifyAnnotDidChange, annot, key, error);
}

template <class Obj>
inline void PDNotifyThreadDidChange(Obj thread) {
  QVBroadcast(QVNotifyThreadDidChange, thread);
}

template <class Obj>
inline void PDNotifyDidCreateBookmark(Obj bookmark) {
  QVBroadcast(QVNotifyDidCreateBookmark, bookmark);
}

template <class Obj>
inline void PDNotifyDidAddBookmark(Obj bookmark) {
  QVBroadcast(QVNotifyDidAddBookmark, bookmark);
}

template <class Obj>
inline void PDNotifyBookmarkWillChange(Obj bookmark, QKAtom key) {
  QVBroadcast(QVNotifyBookmarkWillChange, bookmark, key);
}

template <class Obj>
inline void PDNotifyBookmarkDidChange(Obj bookmark, QKAtom key, QKErrorCode error) {
  QVBroadcast(QVNotifyBookmarkDidChange, bookmark, key, error);
}

template <class Obj>
inline void PDNotifyWillDestroyBookmark(Obj bookmark) {
  QVBroadcast(QVNotifyWillDestroyBookmark, bookmark);
}

template <class Obj>
inline void PDNotifyDidDestroyBookmark(Obj bookmark, QKErrorCode error) {
  QVBroadcast(QVNotifyDidDestroyBookmark, bookmark, error);
}

// A separate slot from QVNotifyDidRemoveThread, though both take doc and the thread's index.
template <class Doc>
inline void PDNotifyWillRemoveThread(Doc doc, int32_t index) {
  QVBroadcast(QVNotifyWillRemoveThread, doc, index);
}

template <class Page>
inline void PDNotifyPageContentsDidChangeEx(Page page, QKBool flag) {
  QVBroadcast(QVNotifyPageContentsDidChangeEx, page, flag);
}

// output and job are passed on as untyped pointers.
template <class Doc>
inline void PDNotifyPrintSetupDone(Doc doc, void* output, void* job) {
  QVBroadcast(QVNotifyPrintSetupDone, doc, output, job);
}

template <class Doc>
inline void PDNotifyWillSaveWithParams(Doc doc, void* saveParams) {
  QVBroadcast(QVNotifyWillSaveWithParams, doc, saveParams);
}

template <class Doc>
inline void PDNotifyWillCloseDoc(Doc doc) {
  // Raised with the document alone; receivers take (doc, clientData).
  QVBroadcast(QVNotifyWillCloseDoc, doc);
}
