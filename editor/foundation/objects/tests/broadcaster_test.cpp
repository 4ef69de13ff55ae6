/*
 * Tests MBroadcaster and MListener through listeners that log each message they hear. Recorder
 * logs each message and can then run a handler that changes the broadcaster; SelfDeleting deletes
 * itself on kBroadcasterDying. The cases cover order of delivery, duplicate and NULL
 * registrations, the fListening and fBroadcasting flags, and what destroying either side does.
 * They also cover additions, removals and throws during a broadcast, and what copies keep. Each
 * expected log lists listener, message and parameter in the order told.
 */
#include "editor/foundation/objects/broadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "testing/thrown_code.h"

namespace {

struct Heard {
    const MListener* who;
    long message;
    void* param;
    // Defaulted equality lets EXPECT_EQ compare whole logs.
    bool operator==(const Heard&) const = default;
};

class Recorder : public MListener {
public:
    explicit Recorder(std::vector<Heard>* log) : fLog(log) {}
    void ListenToMessage(long message, void* param) override {
        fLog->push_back({this, message, param});
        // The handler runs after the entry is logged, so a listener that changes the list still
        // shows as told.
        if (fOnMessage) fOnMessage(message);
    }
    std::function<void(long)> fOnMessage;

private:
    std::vector<Heard>* fLog;
};

// Goes away when its broadcaster does, as views of a closing document do.
class SelfDeleting : public MListener {
public:
    explicit SelfDeleting(std::vector<Heard>* log) : fLog(log) {}
    void ListenToMessage(long message, void* param) override {
        fLog->push_back({this, message, param});
        // Nothing may touch the object after this delete; the entry is logged first.
        if (message == kBroadcasterDying) delete this;
    }

private:
    std::vector<Heard>* fLog;
};

TEST(MBroadcaster, DeliversInOrderAndRespectsFlags) {
    std::vector<Heard> log;
    MBroadcaster b;
    Recorder one(&log), two(&log);
    b.AddListener(&one);
    b.AddListener(&two);
    b.AddListener(&one);  // no second entry
    b.BroadcastMessage(5, &b);
    EXPECT_EQ(log, (std::vector<Heard>{{&one, 5, &b}, {&two, 5, &b}}));

    log.clear();
    // A listener with fListening 0 is skipped for ordinary messages.
    two.fListening = 0;
    b.BroadcastMessage(6, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{&one, 6, nullptr}}));

    log.clear();
    // With fBroadcasting 0, ordinary messages reach no one.
    b.fBroadcasting = 0;
    b.BroadcastMessage(7, nullptr);
    EXPECT_TRUE(log.empty());
    b.BroadcastMessage(kBroadcasterDying, &b);  // always delivered, to silent listeners too
    EXPECT_EQ(log, (std::vector<Heard>{{&one, 10000, &b}, {&two, 10000, &b}}));

    // ThrownCode gives the code thrown; a NULL listener throws 2.
    EXPECT_EQ(ThrownCode([&] { b.AddListener(nullptr); }), 2);
}

TEST(MBroadcaster, DestroyingTheBroadcasterTellsEveryoneFirstThenUnlinks) {
    std::vector<Heard> log;
    Recorder one(&log), two(&log);
    MBroadcaster* seenWhileTold = nullptr;
    MBroadcaster other;
    {
        MBroadcaster b;
        // Both flags are off, yet both listeners still hear the dying message when b leaves scope.
        b.fBroadcasting = 0;
        one.fListening = 0;
        b.AddListener(&one);
        b.AddListener(&two);
        other.AddListener(&one);
        // The link still stands while the message is delivered: removing itself then works.
        two.fOnMessage = [&](long message) {
            if (message == kBroadcasterDying) {
                seenWhileTold = &b;
                b.RemoveListener(&two);
            }
        };
        // From here, only what b's destruction sends reaches the log.
        log.clear();
    }
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, &one);
    EXPECT_EQ(log[0].message, 10000);
    EXPECT_EQ(log[1].who, &two);
    ASSERT_NE(seenWhileTold, nullptr);
    // seenWhileTold checks that the dying message carries the broadcaster itself as its parameter.
    EXPECT_EQ(log[0].param, static_cast<void*>(seenWhileTold));
    EXPECT_EQ(log[1].param, static_cast<void*>(seenWhileTold));
    // Both listeners survive the broadcaster and `one` still hears the other broadcaster.
    log.clear();
    one.fListening = 1;
    other.BroadcastMessage(3, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{&one, 3, nullptr}}));
}

TEST(MListener, DestroyingTheListenerUnregistersItEverywhere) {
    std::vector<Heard> log;
    MBroadcaster a, b;
    Recorder stays(&log);
    {
        Recorder goes(&log);
        a.AddListener(&goes);
        b.AddListener(&goes);
        a.AddListener(&stays);
    }
    a.BroadcastMessage(1, nullptr);
    b.BroadcastMessage(2, nullptr);
    // The destroyed listener is told nothing by either broadcaster.
    EXPECT_EQ(log, (std::vector<Heard>{{&stays, 1, nullptr}}));
}

TEST(MBroadcaster, ListChangesDuringABroadcast) {
    std::vector<Heard> log;
    MBroadcaster b;
    Recorder first(&log), second(&log), third(&log), late(&log);
    b.AddListener(&first);
    b.AddListener(&second);
    b.AddListener(&third);

    // A listener added during a broadcast is told in the same broadcast.
    first.fOnMessage = [&](long) { b.AddListener(&late); };
    b.BroadcastMessage(1, nullptr);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.back().who, &late);

    // A listener removing itself, or one already told, passes over no one.
    log.clear();
    // first leaves during its own delivery, and every listener after it is still told.
    first.fOnMessage = [&](long) { b.RemoveListener(&first); };
    b.BroadcastMessage(2, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{&first, 2, nullptr}, {&second, 2, nullptr}, {&third, 2, nullptr},
                                       {&late, 2, nullptr}}));
    log.clear();
    // second has already been told when third removes it, so late is still reached.
    third.fOnMessage = [&](long) { b.RemoveListener(&second); };
    b.BroadcastMessage(3, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{&second, 3, nullptr}, {&third, 3, nullptr}, {&late, 3, nullptr}}));
    third.fOnMessage = {};

    // A listener that deletes itself on the dying message leaves the others told as well.
    log.clear();
    {
        // after is declared before dying, so it outlives the broadcaster and can still be told.
        Recorder after(&log);
        MBroadcaster dying;
        SelfDeleting* selfDeleting = new SelfDeleting(&log);
        dying.AddListener(selfDeleting);
        dying.AddListener(&after);
        log.clear();
    }
    // Two dying messages: one for the listener that deleted itself and one for after.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].message, 10000);

    log.clear();
    // Only third and late remain on b.
    b.BroadcastMessage(4, nullptr);
    EXPECT_EQ(log.size(), 2u);
}

TEST(MBroadcaster, SeveralRemovalsDuringABroadcastPassOverNoOne) {
    struct Case {
        const char* change;  // made by the third of five listeners when it is told
        std::vector<int> removed;
        int readdItself;
        std::vector<int> told;
    } cases[] = {
        {"itself and the one before", {1, 2}, 0, {0, 1, 2, 3, 4}},
        {"the two before", {0, 1}, 0, {0, 1, 2, 3, 4}},
        {"itself and the one after", {2, 3}, 0, {0, 1, 2, 4}},
        {"the two after", {3, 4}, 0, {0, 1, 2}},
        {"the first and the last", {0, 4}, 0, {0, 1, 2, 3}},
        {"itself, coming back", {2}, 1, {0, 1, 2, 3, 4, 2}},
    };
    // Each case logs which of five listeners are told, by index, while the third changes the list
    // when it is told.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        std::vector<Heard> log;
        MBroadcaster b;
        std::vector<std::unique_ptr<Recorder>> listeners;
        for (int i = 0; i < 5; ++i) {
            listeners.push_back(std::make_unique<Recorder>(&log));
            b.AddListener(listeners.back().get());
        }
        Recorder* third = listeners[2].get();
        int changes = 0;
        third->fOnMessage = [&](long) {
            // Only the first telling makes the change, except in the case that re-adds itself,
            // which is told once more at the end.
            if (changes++ > 0 && !c.readdItself) return;
            for (int i : c.removed) b.RemoveListener(listeners[i].get());
            if (c.readdItself) b.AddListener(third);
        };
        b.BroadcastMessage(1, nullptr);
        std::vector<int> told;
        for (const Heard& h : log)
            for (int i = 0; i < 5; ++i)
                if (h.who == listeners[i].get()) told.push_back(i);
        EXPECT_EQ(told, c.told);
    }

    // A handler that throws ends its broadcast, nested or not; later ones walk afresh.
    std::vector<Heard> log;
    MBroadcaster b;
    Recorder thrower(&log), other(&log);
    b.AddListener(&thrower);
    b.AddListener(&other);
    // Message 2 is sent while message 1 is being handled, and its throw of 7 leaves both
    // broadcasts.
    thrower.fOnMessage = [&](long message) {
        if (message == 1) b.BroadcastMessage(2, nullptr);
        if (message == 2) throw 7L;
    };
    EXPECT_EQ(ThrownCode([&] { b.BroadcastMessage(1, nullptr); }), 7);
    thrower.fOnMessage = {};
    b.RemoveListener(&thrower);
    log.clear();
    // A later broadcast starts afresh after the throw and reaches the remaining listener.
    b.BroadcastMessage(3, nullptr);
    EXPECT_EQ(log, (std::vector<Heard>{{&other, 3, nullptr}}));
}

TEST(MListener, CopiesKeepTheFlagButNoRegistration) {
    std::vector<Heard> log;
    MBroadcaster b;
    Recorder original(&log);
    original.fListening = 0;
    b.AddListener(&original);
    // The copy keeps fListening 0 but is registered nowhere, so setting its flag to 1 still logs
    // nothing.
    Recorder copy(original);
    EXPECT_EQ(copy.fListening, 0);
    copy.fListening = 1;
    b.BroadcastMessage(1, nullptr);
    EXPECT_TRUE(log.empty());

    MBroadcaster silent;
    silent.fBroadcasting = 0;
    // The copied broadcaster keeps fBroadcasting 0, so the listener it holds is not told.
    MBroadcaster silentCopy(silent);
    silentCopy.AddListener(&copy);
    silentCopy.BroadcastMessage(1, nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
