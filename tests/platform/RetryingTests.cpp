/*
 * Runs `retrying` through scripted attempts on a clock the test moves by hand, then compares the
 * outcome, the waits begun and the waits reported with a table. Tasks start at once, so `keep`
 * begins a run when it is called, and advancing the scheduler carries it past its waits. Failures
 * travel as exception pointers inside a `TaskOutcome`, which lets the assertions look at them
 * after the run. The `Captured` tests check that outcome type by itself, with tasks that never
 * wait.
 */
#include "platform/CallbackAwaiter.h"
#include "platform/CancellationToken.h"
#include "platform/ManualScheduler.h"
#include "platform/Retrying.h"
#include "platform/TaskOutcome.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Failed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QCoro::Task<int> answering(int value)
{
    co_return value;
}

QCoro::Task<int> failing(std::string what)
{
    throw Failed(what);
    // Never reached, but it makes the function a coroutine: without it the exception would leave
    // the call itself and not be held by the task.
    co_return 0;
}

QCoro::Task<> failingVoid()
{
    throw Failed("void");
    co_return;
}

// Keeps what the task came to once it ends; tasks run at once up to their first wait.
template <typename T> QCoro::Task<> keep(QCoro::Task<T> task, std::optional<TaskOutcome<T>> &into)
{
    // `into` is a reference, so the optional must outlive this coroutine. It stays empty while the
    // task waits, which is how the table test knows that a run is still going.
    into = co_await captured(std::move(task));
}

// A wait on the manual scheduler: it ends when the test moves the clock past it, or
// throws CancellationError once the token is cancelled.
QCoro::Task<> sleepOn(std::shared_ptr<ManualScheduler> scheduler, double seconds, CancellationToken token)
{
    // The lambda may capture by reference because the parameters live in the coroutine's frame,
    // which lasts through the wait.
    const bool elapsed = co_await CallbackAwaiter<bool>([&](CallbackAwaiter<bool>::Deliver deliver) {
        scheduler->sleepUntil(scheduler->now() + Clock::fromSeconds(seconds), token, std::move(deliver));
    });
    if (!elapsed)
        throw CancellationError();
}

// One attempt of a script: a value, a failure thrown, or a request to try again.
struct Step {
    enum class Kind { value, thrown, again } kind;
    // The wait in seconds that an `again` step asks for; when empty, the policy's back-off
    // decides.
    std::optional<double> asked {};
};

struct RetryCase {
    const char *name;
    int attempts;
    std::vector<Step> script;
    bool cancelDuringFirstWait = false;
    // Makes the attempts' requests carry a `waitFailure`, whose result replaces the failure of a
    // wait that was cut short.
    bool mapWaitFailure = false;
    // What the run comes to: the value 7, or the text of its failure.
    std::string outcome;
    // Seconds of the waits begun, in order, including one that is cancelled before it ends.
    std::vector<double> waits;
    // Seconds passed to `toldAskedWait`. Plain back-offs are not reported, so this stays empty
    // unless a step asks for a wait.
    std::vector<double> told;
};

void PrintTo(const RetryCase &c, std::ostream *os)
{
    *os << c.name;
}

// `failure` must not be null, since rethrowing a null pointer is undefined. Cancellation is caught
// first so that it gives one fixed word whatever text it carries.
std::string describe(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        return "cancelled";
    } catch (const std::exception &e) {
        return e.what();
    }
}

class RetryingTable : public ::testing::TestWithParam<RetryCase>
{
};

TEST_P(RetryingTable, WaitsAndEndsAsThePolicySays)
{
    const RetryCase &c = GetParam();
    auto scheduler = std::make_shared<ManualScheduler>();
    CancellationToken token;
    std::vector<double> waits;
    std::vector<double> told;
    RetryPolicy policy;
    policy.attempts = c.attempts;
    // Attempts count from 0, so the first back-off is 1 second and the second is 2.
    policy.backoff = [](int attempt) { return double(attempt + 1); };
    // Asked waits are clamped to this range: 3 stays 3, 30 becomes 8 and 0 becomes 0.2. The waits
    // begun and the waits told both show the clamped number.
    policy.shortestAsked = 0.2;
    policy.longestAsked = 8;
    policy.toldAskedWait = [&](double seconds) { told.push_back(seconds); };
    const auto start = scheduler->now();
    std::optional<TaskOutcome<int>> outcome;
    auto run = keep(retrying<int>(
                        policy,
                        [&](double seconds) {
                            // Recorded before the sleep starts, so a cancelled wait still appears
                            // in the list.
                            waits.push_back(seconds);
                            return sleepOn(scheduler, seconds, token);
                        },
                        [&](int attempt, bool) -> QCoro::Task<RetryAttempt<int>> {
                            // An attempt beyond the script makes `at` throw inside the coroutine,
                            // so one try too many shows up as a wrong outcome and not as a bad
                            // read.
                            const Step step = c.script.at(std::size_t(attempt));
                            if (step.kind == Step::Kind::value)
                                co_return 7;
                            if (step.kind == Step::Kind::thrown)
                                throw Failed("thrown at " + std::to_string(attempt));
                            // The failure is used only if the policy has no attempts left. With
                            // three attempts that all ask again, the run ends with "gave up at 2"
                            // after waits of 1 and 2, and no third wait begins.
                            RetryRequest request { .failure
                                = std::make_exception_ptr(Failed("gave up at " + std::to_string(attempt))),
                                .asked = step.asked };
                            if (c.mapWaitFailure)
                                request.waitFailure = [](std::exception_ptr) {
                                    return std::make_exception_ptr(Failed("the wait failed"));
                                };
                            co_return request;
                        }),
        outcome);
    // The first back-off lasts 1 second, so after 100 ms the run is still inside it when the token
    // is cancelled. The advances below then deliver the cancellation.
    if (c.cancelDuringFirstWait) {
        scheduler->advance(100ms);
        token.cancel();
    }
    // A thousand turns give 100 seconds of manual time, far above the longest script's 11.2, so a
    // run that never ends fails the assertion below and does not hang.
    for (int turn = 0; turn < 1000 && !outcome; ++turn)
        scheduler->advance(100ms);
    ASSERT_TRUE(outcome);
    TaskOutcome<int> &result = *outcome;
    EXPECT_EQ(result ? std::to_string(*result.value) : describe(result.failure), c.outcome);
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(told, c.told);
    if (!c.cancelDuringFirstWait && result) {
        double total = 0;
        for (double wait : waits)
            total += wait;
        // The waits were taken on the injected clock, each in full.
        EXPECT_GE(Clock::seconds(scheduler->now() - start), total);
    }
}

using K = Step::Kind;
// The last two cases share a script and a cancellation and differ only in `mapWaitFailure`: one
// ends with the cancellation itself, the other with the failure the request supplies. Neither
// reaches its second step.
INSTANTIATE_TEST_SUITE_P(Retrying, RetryingTable,
    ::testing::Values(RetryCase { "SucceedsAtOnce", 3, { { K::value } }, false, false, "7", {}, {} },
        RetryCase { "SucceedsAfterTwoBackOffs", 3, { { K::again }, { K::again }, { K::value } }, false, false, "7",
            { 1, 2 }, {} },
        RetryCase { "GivesUpAfterThePolicysAttempts", 3, { { K::again }, { K::again }, { K::again } }, false, false,
            "gave up at 2", { 1, 2 }, {} },
        RetryCase {
            "AThrownFailureEndsAtOnce", 3, { { K::again }, { K::thrown } }, false, false, "thrown at 1", { 1 }, {} },
        RetryCase { "HonoursRetryAfterWithinItsBounds", 4,
            { { K::again, 3.0 }, { K::again, 30.0 }, { K::again, 0.0 }, { K::value } }, false, false, "7",
            { 3, 8, 0.2 }, { 3, 8, 0.2 } },
        RetryCase { "AFailedWaitEndsWithItsOwnFailure", 3, { { K::again }, { K::value } }, true, false, "cancelled",
            { 1 }, {} },
        RetryCase { "AFailedWaitBecomesWhatTheRequestSays", 3, { { K::again }, { K::value } }, true, true,
            "the wait failed", { 1 }, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Captured, GivesTheValueOrTheFailureWithoutThrowing)
{
    std::optional<TaskOutcome<int>> answered;
    auto answering4 = keep(answering(4), answered);
    // No scheduler is needed: these tasks have no wait, so the outcome is there when `keep`
    // returns.
    ASSERT_TRUE(answered && *answered);
    EXPECT_EQ(answered->take(), 4);

    std::optional<TaskOutcome<int>> thrown;
    auto failingNo = keep(failing("no"), thrown);
    ASSERT_TRUE(thrown);
    EXPECT_FALSE(*thrown);
    EXPECT_FALSE(thrown->value);
    EXPECT_EQ(describe(thrown->failure), "no");
    EXPECT_THROW(thrown->take(), Failed);
    // `into` returns the failure and leaves its target alone, or returns null and writes the
    // value. `kept` therefore stays 1 after the failed outcome and becomes 4 after the successful
    // one.
    int kept = 1;
    EXPECT_EQ(describe(thrown->into(kept)), "no");
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(answered->into(kept));
    EXPECT_EQ(kept, 4);

    std::optional<TaskOutcome<void>> none;
    auto failingNone = keep(failingVoid(), none);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_THROW(none->take(), Failed);
}

TEST(Captured, TellsAFailuresKindApartAndKeepsItsObject)
{
    std::optional<TaskOutcome<int>> thrown;
    auto failingNo = keep(failing("no"), thrown);
    ASSERT_TRUE(thrown && thrown->failure);
    const Failed *failed = failureAs<Failed>(thrown->failure);
    ASSERT_NE(failed, nullptr);
    EXPECT_STREQ(failed->what(), "no");
    const std::runtime_error *base = failureAs<std::runtime_error>(thrown->failure);
    // Asking for a base class finds the same object through its base part; an unrelated type gives
    // null.
    EXPECT_EQ(base, static_cast<const std::runtime_error *>(failed));
    EXPECT_EQ(failureAs<std::logic_error>(thrown->failure), nullptr);
    // The object named is the one thrown again, not a copy.
    try {
        std::rethrow_exception(thrown->failure);
    } catch (const Failed &again) {
        EXPECT_EQ(&again, failed);
    }

    std::optional<TaskOutcome<int>> answered;
    auto answering4 = keep(answering(4), answered);
    ASSERT_TRUE(answered);
    // A successful outcome has no failure to look into, and an empty exception pointer gives null
    // even for the broadest type.
    EXPECT_EQ(failureAs<Failed>(answered->failure), nullptr);
    EXPECT_EQ(failureAs<std::exception>(std::exception_ptr()), nullptr);
}

} // namespace
