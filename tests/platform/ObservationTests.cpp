/*
 * Checks how reads and writes of observable objects reach their watchers. A getter records its key
 * with the object's registrar, and a setter announces a real change under the same key in two
 * phases, WillSet and DidSet. Observers attached to the registrar hear both phases, while a
 * tracking scope runs a reader, notes what it read and calls back when one of those keys changes:
 * once for ObservationTracking, each time for ObservationEachTracking. The returned token keeps a
 * watch alive, so the tests hold on to it while they make changes.
 */
#include "platform/Observation.h"
#include "platform/ObservationEachTracking.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A minimal observable object in the shape the model classes take.
class Box
{
public:
    float value() const
    {
        // Without this call a tracking scope would not learn of the read, and later changes would
        // pass it by.
        m_registrar.access("value");
        return m_value;
    }
    // The key must be the one the getter records, since watchers are matched by key.
    void setValue(float v) { assignObserved(m_registrar, "value", m_value, v); }
    int other() const
    {
        m_registrar.access("other");
        return m_other;
    }
    void setOther(int v) { assignObserved(m_registrar, "other", m_other, v); }
    ObservationRegistrar &registrar() { return m_registrar; }

private:
    // Mutable because the const getters record their reads through it.
    mutable ObservationRegistrar m_registrar;
    float m_value = 0;
    int m_other = 0;
};

} // namespace

TEST(Observation, SettersAnnounceOnlyRealChangesAndNaNAlways)
{
    Box box;
    std::vector<std::string> log;
    // An empty list of keys observes every key.
    auto token = box.registrar().observe({}, [&](ObservationKey key, ObservationRegistrar::Phase p) {
        log.push_back(std::string(key) + (p == ObservationRegistrar::Phase::WillSet ? "-will" : "-did"));
    });
    // Equal to the starting value, so nothing is announced.
    box.setValue(0);
    EXPECT_TRUE(log.empty());
    box.setValue(2);
    EXPECT_EQ(log, (std::vector<std::string> { "value-will", "value-did" }));
    log.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    box.setValue(nan);
    // NaN is not equal to itself, so storing it again counts as a change: two calls with two
    // phases each make the four entries.
    box.setValue(nan);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(std::isnan(box.value()));
}

TEST(Observation, ObserverOfOneKeyIgnoresOthersAndStopsWhenCancelled)
{
    Box box;
    int calls = 0;
    auto token = box.registrar().observe({ "other" }, [&](ObservationKey, ObservationRegistrar::Phase) { ++calls; });
    box.setValue(5);
    EXPECT_EQ(calls, 0);
    box.setOther(1);
    // One change, told once for WillSet and once for DidSet.
    EXPECT_EQ(calls, 2);
    token.cancel();
    box.setOther(2);
    EXPECT_EQ(calls, 2);
}

TEST(Observation, AnAnnouncementPassesByObserversCancelledDuringIt)
{
    Box box;
    std::vector<std::string> calls;
    // Declared ahead of the observers because the second one captures `third` by reference before
    // it is assigned.
    Cancellable first, second, third;
    first = box.registrar().observe({ "value" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            calls.push_back("first");
    });
    second = box.registrar().observe({ "value" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase != ObservationRegistrar::Phase::DidSet)
            return;
        calls.push_back("second");
        // `third` has been through WillSet by now and is cancelled before its turn in DidSet, so
        // it must be skipped within the same announcement. On the second change this cancels an
        // already cancelled token, which does nothing.
        third.cancel();
    });
    third = box.registrar().observe({ "value" }, [&](ObservationKey, ObservationRegistrar::Phase phase) {
        if (phase == ObservationRegistrar::Phase::DidSet)
            calls.push_back("third");
    });
    box.setValue(1);
    box.setValue(2);
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "second", "first", "second" }));
}

TEST(Observation, TrackingFiresOnceForPropertiesRead)
{
    Box a, b;
    int changes = 0;
    auto watch = ObservationTracking::track(
        [&] {
            (void)a.value();
            (void)b.other();
        },
        [&] { ++changes; });
    a.setOther(3); // not read
    EXPECT_EQ(changes, 0);
    b.setOther(4);
    EXPECT_EQ(changes, 1);
    a.setValue(1); // the watch has fired already
    b.setOther(5);
    EXPECT_EQ(changes, 1);
}

TEST(Observation, TrackingEachChangeTellsEveryKeyReadUntilItsTokenEnds)
{
    Box a, b;
    std::vector<std::string> keys;
    auto watch = ObservationEachTracking::track(
        [&] {
            (void)a.value();
            (void)b.other();
        },
        [&](ObservationKey key) { keys.emplace_back(key); }, ObservationRegistrar::Phase::DidSet);
    a.setOther(3); // not read
    b.setOther(4);
    a.setValue(1);
    // `other` already holds 4, so the list stays at two keys.
    b.setOther(4); // no change
    EXPECT_EQ(keys, (std::vector<std::string> { "other", "value" }));
    watch.cancel();
    a.setValue(2);
    EXPECT_EQ(keys.size(), 2u);
}

// A reader of many objects is told which one changed, so that it can follow that one alone.
TEST(Observation, EachTrackingNamesTheObjectThatChanged)
{
    Box a, b;
    // Both boxes announce the same key, so only the registrar's address tells them apart.
    std::vector<std::pair<std::string, const ObservationRegistrar *>> changes;
    auto watch = ObservationEachTracking::track(
        [&] {
            (void)a.value();
            (void)b.value();
        },
        [&](ObservationKey key, const ObservationRegistrar &object) { changes.emplace_back(key, &object); },
        ObservationRegistrar::Phase::DidSet);
    b.setValue(1);
    a.setValue(2);
    b.setValue(3);
    const std::vector<std::pair<std::string, const ObservationRegistrar *>> expected { { "value", &b.registrar() },
        { "value", &a.registrar() }, { "value", &b.registrar() } };
    EXPECT_EQ(changes, expected);
}

TEST(Observation, TrackingEndsWithItsTokenAndSurvivesObjectDestruction)
{
    int changes = 0;
    {
        auto box = std::make_unique<Box>();
        auto watch = ObservationTracking::track([&] { (void)box->value(); }, [&] { ++changes; });
        watch.cancel();
        box->setValue(9);
        EXPECT_EQ(changes, 0);
        auto watch2 = ObservationTracking::track([&] { (void)box->value(); }, [&] { ++changes; });
        // `watch2` is destroyed after the registrar it was attached to, and must cope with that.
        // The destruction itself is not reported as a change.
        box.reset(); // the token outlives the object
    }
    EXPECT_EQ(changes, 0);
}

TEST(Observation, DidSetPhaseSeesTheNewValue)
{
    Box box;
    // Neither the old value 0 nor the new 7, so a callback that did not run, or ran too early,
    // would show.
    float seen = -1;
    auto watch = ObservationTracking::track(
        [&] { (void)box.value(); }, [&] { seen = box.value(); }, ObservationRegistrar::Phase::DidSet);
    box.setValue(7);
    EXPECT_EQ(seen, 7);
}

TEST(Observation, NestedScopeReadsCountForTheOuterScope)
{
    Box box;
    int outer = 0;
    // Lives outside the reader so that the inner watch is still in place when the change comes.
    Cancellable inner;
    auto watch = ObservationTracking::track(
        [&] { inner = ObservationTracking::track([&] { (void)box.other(); }, [] {}); }, [&] { ++outer; });
    box.setOther(1);
    EXPECT_EQ(outer, 1);
}

// Reads run untracked count for no enclosing scope, not even where a scope of their own
// inside watches them; the reads around them still count.
TEST(Observation, UntrackedReadsCountForNoEnclosingScope)
{
    Box box;
    int outer = 0;
    int inner = 0;
    Cancellable own;
    auto watch = ObservationTracking::track(
        [&] {
            (void)box.value();
            // The outer scope stops recording in here, but the scope opened inside records as
            // usual: the change of `other` reaches `inner` alone, and the change of `value`
            // reaches `outer`.
            ObservationTracking::untracked(
                [&] { own = ObservationTracking::track([&] { (void)box.other(); }, [&] { ++inner; }); });
        },
        [&] { ++outer; });
    box.setOther(1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 0);
    box.setValue(2);
    EXPECT_EQ(outer, 1);
}

TEST(Observation, AReaderThatThrowsLeavesTheEnclosingScopeRecording)
{
    Box box;
    int outer = 0;
    auto watch = ObservationTracking::track(
        [&] {
            // The failed scope must be taken down as the exception passes through. If it stayed
            // current, the read of `other` below would be recorded there, and `outer` would remain
            // 0.
            EXPECT_THROW((void)ObservationTracking::track(
                             [&] {
                                 (void)box.value();
                                 throw std::runtime_error("unreadable");
                             },
                             [] {}),
                std::runtime_error);
            // The same for untracked(): recording must resume after the throw.
            EXPECT_THROW(
                ObservationTracking::untracked([] { throw std::runtime_error("unreadable"); }), std::runtime_error);
            (void)box.other();
        },
        [&] { ++outer; });
    box.setOther(1);
    EXPECT_EQ(outer, 1);
}

// The objects a watch read, for a reader told of their edits by other means.
TEST(Observation, TrackingTellsTheObjectsItRead)
{
    Box read;
    Box unread;
    Box alsoRead;
    std::vector<const ObservationRegistrar *> objects;
    int fired = 0;
    // The last argument is filled with the registrars read. `read` is read under two keys but is
    // listed once.
    const auto watch = ObservationTracking::track(
        [&] {
            (void)read.value();
            (void)alsoRead.other();
            (void)read.other();
        },
        [&] { ++fired; }, ObservationRegistrar::Phase::DidSet, objects);
    std::vector<const ObservationRegistrar *> expected { &read.registrar(), &alsoRead.registrar() };
    // The list comes in address order, not in order of reading, so the expected one is sorted to
    // match.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(objects, expected);
    unread.setValue(3);
    EXPECT_EQ(fired, 0);
    alsoRead.setOther(4);
    EXPECT_EQ(fired, 1);
}
