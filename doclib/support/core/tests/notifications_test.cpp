/*
 * Tests the notification registry, where receivers register per slot with an owner, a procedure
 * and client data, and each broadcast calls the matching receivers with its own arguments. Each
 * test starts the registry in SetUp and stops it in TearDown. Receivers append their names to
 * gCalls, so the order a broadcast visits them in can be compared as a string. Receivers may
 * raise, or unregister and register others, while a broadcast walks the list, and the tests check
 * how the walk copes with each case.
 */
#include "doclib/support/core/notifications.h"

#include <gtest/gtest.h>

#include <string>

#include "doclib/include/qk_exceptions.h"
#include "doclib/support/core/notify_broadcasts.h"
#include "testing/raised_code.h"

namespace {

// A document whose id the receivers check against the value broadcast() passes.
struct FakeDoc {
  int id;
};

// What the receivers saw, in call order.
std::string gCalls;

// One registration's client data; the fields after name tell pagesDidChange what to do to the list
// when this receiver is called.
struct Receiver {
  char name;
  int32_t slot = QVNotifyPagesDidChange;
  bool raises = false;
  Receiver* unregisters = nullptr;  // removed by this receiver when it runs
  Receiver* registers = nullptr;    // added by this receiver when it runs
};

// The registry keeps procedures under one generic type, so typed callbacks are cast in and called
// back with the slot's own argument list.
QVNotificationProc asProc(void (*proc)(FakeDoc*, int32_t, int32_t, int32_t, QKErrorCode, void*)) {
  return reinterpret_cast<QVNotificationProc>(proc);
}

void pagesDidChange(FakeDoc* doc, int32_t kind, int32_t first, int32_t last, QKErrorCode error,
                    void* clientData);

// Owner is null and the receiver itself is the client data, so each Receiver names its own
// registration for unregisterReceiver.
void registerReceiver(Receiver* r) {
  QVExtensionMgrRegisterNotification(r->slot, nullptr, asProc(pagesDidChange), r);
}
void unregisterReceiver(Receiver* r) {
  QVExtensionMgrUnregisterNotification(r->slot, nullptr, asProc(pagesDidChange), r);
}

// The name is appended first, so a receiver counts as called even if it then raises; the list
// changes also come before the raise, so a raising receiver still changes the list.
void pagesDidChange(FakeDoc* doc, int32_t kind, int32_t first, int32_t last, QKErrorCode error,
                    void* clientData) {
  auto* r = static_cast<Receiver*>(clientData);
  gCalls += r->name;
  EXPECT_EQ(doc->id, 7);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(error, 0x40000003);
  if (r->unregisters != nullptr) unregisterReceiver(r->unregisters);
  if (r->registers != nullptr) registerReceiver(r->registers);
  if (r->raises) QKRaise(genErrGeneral);
}

class Notifications : public ::testing::Test {
 protected:
  // Each test needs a started registry; TearDown stops it so no registration reaches the next
  // test.
  void SetUp() override {
    QVExtensionMgrInitNotifications();
    gCalls.clear();
  }
  void TearDown() override { QVExtensionMgrTermNotifications(); }

  std::string broadcast() {
    gCalls.clear();
    FakeDoc doc{7};
    // A result of 0 shows that no receiver's raise escapes the broadcast.
    EXPECT_EQ(CodeRaisedBy([&] { PDNotifyPagesDidChange(&doc, 4, 2, 9, genErrBadParm); }), 0);
    return gCalls;
  }
};

TEST_F(Notifications, NewestReceiverFirstAndRaisesAreSwallowed) {
  Receiver a{'A'}, b{'B', QVNotifyPagesDidChange, true}, c{'C'};
  registerReceiver(&a);
  registerReceiver(&b);
  registerReceiver(&c);
  // The newest registration runs first, and B's raise does not stop A from running.
  EXPECT_EQ(broadcast(), "CBA");
  // The same order again shows that raising does not remove B.
  EXPECT_EQ(broadcast(), "CBA");
  // The frame stack is back where it was.
  EXPECT_EQ(CodeRaisedBy([] { QKRaise(genErrBadParm); }), genErrBadParm);
}

TEST_F(Notifications, UnregisterMatchesAllThreeWordsAndRemovesOne) {
  Receiver a{'A'};
  registerReceiver(&a);
  registerReceiver(&a);
  int owner = 0;
  // The owner differs from the registered null, so nothing matches and nothing is removed.
  QVExtensionMgrUnregisterNotification(QVNotifyPagesDidChange, &owner, asProc(pagesDidChange), &a);
  // The slot differs, so this also removes nothing.
  QVExtensionMgrUnregisterNotification(QVNotifyPagesDidChange + 1, nullptr, asProc(pagesDidChange), &a);
  EXPECT_EQ(broadcast(), "AA");
  // Each call removes one of the two identical records.
  unregisterReceiver(&a);
  EXPECT_EQ(broadcast(), "A");
  unregisterReceiver(&a);
  EXPECT_EQ(broadcast(), "");
}

TEST_F(Notifications, ReceiversChangeTheListDuringABroadcast) {
  // C removes itself; B removes A, which has not run yet; B removes C, which already ran.
  Receiver a{'A'}, b{'B'}, c{'C'};
  registerReceiver(&a);
  registerReceiver(&b);
  registerReceiver(&c);
  c.unregisters = &c;
  // C removes itself in the middle of the walk, and the walk still goes on to B and A.
  EXPECT_EQ(broadcast(), "CBA");
  EXPECT_EQ(broadcast(), "BA");
  b.unregisters = &a;
  // B removes A before A is reached, so A is skipped.
  EXPECT_EQ(broadcast(), "B");
  // A is already gone, so B's unregister finds nothing and changes nothing.
  EXPECT_EQ(broadcast(), "B");

  // A receiver that removes the next record and registers a new one (which may reuse the
  // freed record's memory) must not lead the walk onto it.
  Receiver d{'D'}, e{'E'}, f{'F'};
  b.unregisters = nullptr;
  registerReceiver(&d);
  registerReceiver(&e);  // E, D, B
  e.unregisters = &d;
  e.registers = &f;
  // D is skipped, and F, added at the head, is not visited by the walk that added it.
  EXPECT_EQ(broadcast(), "EB");
  e.unregisters = e.registers = nullptr;
  // F now runs first, as the newest.
  EXPECT_EQ(broadcast(), "FEB");
}

TEST_F(Notifications, NestedBroadcastFreesOnlyAfterTheOutermost) {
  using DocProc = void (*)(FakeDoc*, void*);
  DocProc nested = [](FakeDoc* doc, void*) {
    gCalls += 'N';
    PDNotifyPagesDidChange(doc, 4, 2, 9, genErrBadParm);  // the inner walk removes the victim
    gCalls += 'n';
  };
  Receiver a{'A'}, b{'B'};
  registerReceiver(&a);
  registerReceiver(&b);
  b.unregisters = &a;
  QVExtensionMgrRegisterNotification(QVNotifyDocPagesChanged, nullptr, reinterpret_cast<QVNotificationProc>(nested), nullptr);
  FakeDoc doc{7};
  gCalls.clear();
  PDNotifyDocPagesChanged(&doc);
  // In the inner walk B removes A, so A never runs; N and n bracket that walk.
  EXPECT_EQ(gCalls, "NBn");
  // The removal made during the nested walk still holds after the outer walk ends.
  EXPECT_EQ(broadcast(), "B");
}

TEST_F(Notifications, SlotNumbersAreChecked) {
  Receiver a{'A', -1}, b{'B', QVNotificationSlotCount}, c{'C', 0}, d{'D', QVNotificationSlotCount - 1};
  // Slots below 0 or at QVNotificationSlotCount are refused with genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([&] { registerReceiver(&a); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { registerReceiver(&b); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([] { QVExtensionMgrRegisterNotification(16, nullptr, nullptr, nullptr); }), genErrBadParm);
  EXPECT_EQ(CodeRaisedBy([&] { registerReceiver(&c); }), 0);
  EXPECT_EQ(CodeRaisedBy([&] { registerReceiver(&d); }), 0);
  // Unregistering with an out-of-range slot raises nothing.
  EXPECT_EQ(CodeRaisedBy([&] { unregisterReceiver(&a); unregisterReceiver(&b); }), 0);
  unregisterReceiver(&c);
  unregisterReceiver(&d);
  // A slot that is never broadcast keeps its registration; a broadcast to slot 59 reaches its own.
  gCalls.clear();
  using DocProc = void (*)(FakeDoc*, void*);
  // Appends the document's id as a character, so FakeDoc{'z'} yields "z".
  DocProc closing = [](FakeDoc* doc, void*) { gCalls += static_cast<char>(doc->id); };
  QVExtensionMgrRegisterNotification(QVNotifyWillCloseDoc, nullptr, reinterpret_cast<QVNotificationProc>(closing), nullptr);
  FakeDoc doc{'z'};
  PDNotifyWillCloseDoc(&doc);
  EXPECT_EQ(gCalls, "z");
}

TEST(NotificationsStopped, RegistrationBeforeStartUpIsRefused) {
  // This test has no fixture, so QVExtensionMgrInitNotifications never ran and the registry is
  // stopped.
  EXPECT_EQ(CodeRaisedBy([] {
              QVExtensionMgrRegisterNotification(16, nullptr, reinterpret_cast<QVNotificationProc>(+[] {}), nullptr);
            }),
            genErrBadParm);
  // Called outside CodeRaisedBy, so unregistering while stopped must not raise.
  QVExtensionMgrUnregisterNotification(16, nullptr, reinterpret_cast<QVNotificationProc>(+[] {}), nullptr);
}

}  // namespace
