#pragma once
/* Notifications: receivers registered on numbered slots learn of changes to documents. The
   code that makes a change broadcasts it to every receiver of the slot, newest first; each
   receiver runs under an exception frame of its own, so its errors are swallowed. */

#include "qk_types.h"

#define QVNotificationSlotCount 60

/* Slots that the library broadcasts; the others keep their registrations but are never called. */
enum {
  QVNotifyWillInsertPages = 15,
  QVNotifyDidInsertPages = 16,
  QVNotifyWillReplacePages = 17,
  QVNotifyDidReplacePages = 18,
  QVNotifyWillMovePage = 19,
  QVNotifyDidMovePage = 20,
  QVNotifyWillDeletePages = 21,
  QVNotifyDidDeletePages = 22,
  QVNotifyPagesWillChange = 23,
  QVNotifyPagesDidChange = 24,
  QVNotifyDocPagesChanged = 25,
  QVNotifyWillPrintPages = 26,
  QVNotifyDidPrintPages = 27,
  QVNotifyWillPrintPage = 28,
  QVNotifyDidPrintPage = 29,
  QVNotifyDidAddThread = 30,
  QVNotifyDidRemoveThread = 31,
  QVNotifyWillSaveDoc = 32,
  QVNotifyDidSaveDoc = 33,
  QVNotifyPageContentsDidChange = 34,
  QVNotifyWillAddAnnot = 35,
  QVNotifyDidAddAnnot = 36,
  QVNotifyWillRemoveAnnot = 37,
  QVNotifyDidRemoveAnnot = 38,
  QVNotifyDidCreateAnnot = 39,
  QVNotifyAnnotWillChange = 40,
  QVNotifyAnnotDidChange = 41,
  QVNotifyThreadDidChange = 42,
  QVNotifyDidCreateBookmark = 43,
  QVNotifyDidAddBookmark = 44,
  QVNotifyBookmarkWillChange = 45,
  QVNotifyBookmarkDidChange = 46,
  QVNotifyWillDestroyBookmark = 47,
  QVNotifyDidDestroyBookmark = 48,
  QVNotifyWillRemoveThread = 49,
  QVNotifyPageContentsDidChangeEx = 50,
  QVNotifyPrintSetupDone = 55,
  QVNotifyWillSaveWithParams = 56, /* before the save, with its parameters */
  QVNotifyDidSaveWithParams = QVNotifyWillSaveWithParams, /* its former name, for callers built with it */
  QVNotifyWillCloseDoc = 59
};

/* A receiver takes the slot's arguments and then its client data; it is registered cast to
   this type and called with its own. Its result is ignored. */
typedef void (*QVNotificationProc)(void);

/* Puts the receiver first on the slot. The owner word is only compared on removal. A slot
   outside 0..59, a null procedure, or a call before start-up raises genErrBadParm. */
DORRICK_API void QVExtensionMgrRegisterNotification(int32_t slot, void* owner, QVNotificationProc proc,
                                                    void* clientData);
/* Removes the first registration of the slot with all three words equal; no match: nothing. */
DORRICK_API void QVExtensionMgrUnregisterNotification(int32_t slot, void* owner, QVNotificationProc proc,
                                                      void* clientData);
