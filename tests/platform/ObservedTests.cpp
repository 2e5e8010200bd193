/*
 * Checks Observed, a field that announces its own changes through a registrar under a fixed key. A
 * value given to set() first passes the field's validator, if it has one, and is then compared
 * with the stored value; only a difference is announced. mutate() and replace() announce without
 * comparing. The tests attach a listener or a tracking scope to a fresh Gauge, change a field and
 * compare what was heard with what is stored.
 */
#include "platform/Observed.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

std::optional<float> percentOrRefused(float v)
{
    // Tested before clamping, which would turn infinity into 100 and let NaN through unchanged. An
    // empty result refuses the value and the field keeps its old one.
    if (!std::isfinite(v))
        return std::nullopt;
    return std::clamp(v, 0.0f, 100.0f);
}

struct SameIgnoringCase {
    bool operator()(const QString &a, const QString &b) const { return a.compare(b, Qt::CaseInsensitive) == 0; }
};

// An observable object declared the way the model classes declare theirs.
class Gauge
{
public:
    // Must stay first: members are initialised in order of declaration, and each field below is
    // given this registrar.
    mutable ObservationRegistrar registrar;
    Observed<float> level { registrar, "level" };
    Observed<float> percent { registrar, "percent", 50, percentOrRefused };
    Observed<QString, SameIgnoringCase> label { registrar, "label", QStringLiteral("abc") };
    Observed<std::vector<int>> samples { registrar, "samples" };
};

// Every announcement as "key-will" / "key-did", with the value each phase sees.
struct Announcements {
    explicit Announcements(Gauge &gauge)
        : token(gauge.registrar.observe({}, [this, &gauge](ObservationKey key, ObservationRegistrar::Phase phase) {
            const bool will = phase == ObservationRegistrar::Phase::WillSet;
            lines.push_back(std::string(key) + (will ? "-will" : "-did"));
            // Read in DidSet, when the new value is in place, and with peek() so that the
            // listener's own read is not tracked.
            if (!will && key == "percent")
                percentSeen.push_back(gauge.percent.peek());
        }))
    {
    }
    std::vector<std::string> lines;
    std::vector<float> percentSeen;
    // Declared last, so it is made after the vectors its callback fills and destroyed before them.
    // The callback holds `this`, so the object must stay where it was built.
    Cancellable token;
};

} // namespace

TEST(Observed, ReadsThroughGetAreTrackedUnderTheKeyAndPeekIsNot)
{
    Gauge gauge;
    int changes = 0;
    auto watch = ObservationTracking::track([&] { (void)gauge.level.get(); }, [&] { ++changes; });
    gauge.percent.set(10); // not read
    EXPECT_EQ(changes, 0);
    gauge.level.set(3);
    EXPECT_EQ(changes, 1);

    int peeked = 0;
    // This scope has recorded nothing, so no change can fire it.
    auto unwatched = ObservationTracking::track([&] { (void)gauge.percent.peek(); }, [&] { ++peeked; });
    gauge.percent.set(20);
    EXPECT_EQ(peeked, 0);

    int byKey = 0;
    auto observer = gauge.registrar.observe({ "level" }, [&](ObservationKey, ObservationRegistrar::Phase) { ++byKey; });
    gauge.level.set(4);
    // One set, heard in both phases.
    EXPECT_EQ(byKey, 2);
    EXPECT_EQ(gauge.level.key(), "level");
}

TEST(Observed, SetAnnouncesOnlyAChangeAndANaNAlways)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float stored;
        float next;
        bool announces;
    } cases[] = {
        { 0, 0, false },
        { 1.5f, 1.5f, false },
        { 0, 2, true },
        { nan, nan, true },
        { 1, nan, true },
        { nan, 1, true },
    };
    for (const auto &c : cases) {
        Gauge gauge;
        // Put in before the listener is attached, so that the lines heard come from set() alone.
        gauge.level.setInitial(c.stored);
        Announcements heard(gauge);
        EXPECT_EQ(gauge.level.set(c.next), c.announces) << c.stored << " -> " << c.next;
        const auto expected
            = c.announces ? std::vector<std::string> { "level-will", "level-did" } : std::vector<std::string> {};
        EXPECT_EQ(heard.lines, expected) << c.stored << " -> " << c.next;
        // NaN never compares equal, so the stored value needs a test of its own.
        if (std::isnan(c.next))
            EXPECT_TRUE(std::isnan(gauge.level.get()));
        else
            EXPECT_EQ(gauge.level.get(), c.next);
    }
}

TEST(Observed, TheValidatorsValueIsWhatIsStoredAndAnnounced)
{
    // The comparison uses the validator's result: 250 becomes 100, which differs from the starting
    // 50, so it is announced and stored as 100. Infinity is refused, so set() returns false and 50
    // stays.
    const struct {
        float proposed;
        bool announces;
        float stored;
    } cases[] = {
        { 70, true, 70 }, { 250, true, 100 }, { -3, true, 0 }, { 50, false, 50 }, // the starting value
        { std::numeric_limits<float>::infinity(), false, 50 }, // refused
        { std::numeric_limits<float>::quiet_NaN(), false, 50 }, // refused
    };
    for (const auto &c : cases) {
        Gauge gauge;
        Announcements heard(gauge);
        EXPECT_EQ(gauge.percent.set(c.proposed), c.announces) << c.proposed;
        EXPECT_EQ(gauge.percent.get(), c.stored) << c.proposed;
        EXPECT_EQ(heard.lines.size(), c.announces ? 2u : 0u) << c.proposed;
        // The listener sees the clamped value, never the proposed one.
        EXPECT_EQ(heard.percentSeen, c.announces ? std::vector<float> { c.stored } : std::vector<float> {})
            << c.proposed;
    }
}

TEST(Observed, AValueEqualByItsComparisonIsStoredUnannounced)
{
    Gauge gauge;
    Announcements heard(gauge);
    // Equal but for case, so set() returns false and nobody is told, yet the new spelling replaces
    // `abc`.
    EXPECT_FALSE(gauge.label.set(QStringLiteral("ABC")));
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_EQ(gauge.label.get(), QStringLiteral("ABC"));
    EXPECT_TRUE(gauge.label.set(QStringLiteral("abd")));
    EXPECT_EQ(heard.lines, (std::vector<std::string> { "label-will", "label-did" }));
}

TEST(Observed, MutateAndReplaceAnnounceEvenWithoutAChange)
{
    Gauge gauge;
    std::vector<size_t> sizesAfter;
    // The size is taken in DidSet, so it already includes the element that was added.
    auto watch = ObservationTracking::track([&] { (void)gauge.samples.get(); },
        [&] { sizesAfter.push_back(gauge.samples.peek().size()); }, ObservationRegistrar::Phase::DidSet);
    gauge.samples.mutate([](std::vector<int> &samples) { samples.push_back(7); });
    EXPECT_EQ(sizesAfter, (std::vector<size_t> { 1 }));
    EXPECT_EQ(gauge.samples.get(), (std::vector<int> { 7 }));

    Announcements heard(gauge);
    // The function changes nothing, and the replace() after it stores an equal vector; each is
    // still announced in both phases, which makes four lines.
    gauge.samples.mutate([](std::vector<int> &) {});
    gauge.samples.replace({ 7 });
    EXPECT_EQ(heard.lines, (std::vector<std::string> { "samples-will", "samples-did", "samples-will", "samples-did" }));
    gauge.samples.replace({ 8, 9 });
    EXPECT_EQ(gauge.samples.get(), (std::vector<int> { 8, 9 }));
}
