/*
 * Keeps a process-wide registry of file-reference handlers in a circular doubly linked list whose
 * head node is allocated by the init call. Each entry is found by its file system and name.
 * Registering again for the same pair replaces the handler and client data in place rather than
 * adding a second entry. Registration raises genErrBadParm until init has run. Term hands the list
 * to QKDListDestroy and resets the head to null, so lookups answer null afterwards.
 */
#include "doclib/document/documents/file_spec_handlers.h"

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/dlist.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/io/file_system.h"

namespace {

QKDList* gHandlers;
constexpr uint32_t kSmallestRecord = 4;
constexpr uint32_t kLargestRecord = 65535;

// These casts rely on the entry's first two fields, previous and next, lining up with the list
// link, so each entry serves as its own list node.
QKDList* Link(PDFileSpecEntry* entry) { return reinterpret_cast<QKDList*>(entry); }
PDFileSpecEntry* EntryOf(QKDList* link) { return reinterpret_cast<PDFileSpecEntry*>(link); }

}  // namespace

void PDFileSpecHandlersInit() {
  // A second init keeps the existing list and its entries.
  if (gHandlers != nullptr) return;
  auto* head = static_cast<QKDList*>(QKcallocOrRaise(1, sizeof(QKDList)));
  QKDListInit(head);
  gHandlers = head;
}

void PDFileSpecHandlersTerm() {
  QKDListDestroy(gHandlers);
  gHandlers = nullptr;
}

QKDList* PDFileSpecHandlers() { return gHandlers; }

PDFileSpecEntry* PDFileSpecFindHandler(QKFileSys* fileSys, QKAtom name) {
  if (gHandlers == nullptr) return nullptr;
  if (fileSys == nullptr) fileSys = QKGetDefaultFileSys();
  // The head is a sentinel: the walk starts after it and ends on coming back to it.
  for (QKDList* link = gHandlers->next; link != gHandlers; link = link->next) {
    PDFileSpecEntry* entry = EntryOf(link);
    if (entry->fileSys == fileSys && entry->name == name) return entry;
  }
  return nullptr;
}

void PDRegisterFileSpecHandlerByName(QKAtom name, QKFileSys* fileSys, PDFileSpecHandler* handler, void* clientData) {
  // The handler record's declared size must lie between 4 and 65535 inclusive; the same error
  // covers a null handler and a registry that was never initialised.
  if (handler == nullptr || handler->size < kSmallestRecord || handler->size > kLargestRecord || gHandlers == nullptr)
    QKRaise(genErrBadParm);
  if (fileSys == nullptr) fileSys = QKGetDefaultFileSys();
  PDFileSpecEntry* entry = PDFileSpecFindHandler(fileSys, name);
  if (entry == nullptr) {
    entry = static_cast<PDFileSpecEntry*>(QKcallocOrRaise(1, sizeof(PDFileSpecEntry)));
    entry->name = name;
    entry->fileSys = fileSys;
    // New entries go in beside the head's previous link, which is the tail end of the list.
    QKDListInsert(gHandlers->previous, Link(entry));
  }
  entry->handler = handler;
  entry->clientData = clientData;
}

void PDRegisterFileSpecHandler(QKFileSys* fileSys, PDFileSpecHandler* handler, void* clientData) {
  // The file system's own name becomes the key; a null file system is passed to QKFileSysGetName
  // as it is, and the by-name call then maps it to the default.
  PDRegisterFileSpecHandlerByName(QKFileSysGetName(fileSys), fileSys, handler, clientData);
}
