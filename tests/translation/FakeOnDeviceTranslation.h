#pragma once

#include "platform/OnDeviceTranslation.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <functional>
#include <memory>

// A deterministic on-device translator: every pair installed unless told otherwise, each
// text translated as "<target>:<text>", answers delivered one per turn of the scheduler.
// It can stop after some answers with an error, or be interrupted (cancelled) on every run.
class FakeOnDeviceTranslation final : public OnDeviceTranslation
{
public:
    explicit FakeOnDeviceTranslation(std::shared_ptr<Scheduler> scheduler)
        : m_scheduler(std::move(scheduler))
    {
    }

    void supportedLanguages(std::function<void(std::vector<Language>)> done) override { done(languages); }
    void status(const QString &source, const QString &target, std::function<void(Status)> done) override
    {
        done(statuses.value(source + "->" + target, Status::installed));
    }
    void prepare(const std::optional<QString> &, const QString &, const CancellationToken &,
        std::function<void(Outcome)> done) override
    {
        ++preparations;
        done(prepareOutcome);
    }
    void translate(const std::optional<QString> &, const QString &target, std::vector<Request> batch,
        const CancellationToken &token, std::function<void(Response)> response,
        std::function<void(Outcome)> done) override
    {
        runs.push_back(m_scheduler->now());
        lastBatch = batch;
        if (interruptEveryRun) {
            m_scheduler->runSoon([done] { done({ Outcome::Kind::cancelled, {} }); });
            return;
        }
        auto state = std::make_shared<Run>(Run { std::move(batch), target, std::move(response), std::move(done) });
        token.onCancel([this, state] {
            if (state->ended)
                return;
            state->ended = true;
            m_scheduler->runSoon([state] { state->done({ Outcome::Kind::cancelled, {} }); });
        });
        step(state);
    }

    // Pairs as "de->fr", the family codes.
    QHash<QString, Status> statuses;
    std::vector<Language> languages;
    Outcome prepareOutcome;
    // After this many answers the run fails with failMessage; negative: never.
    int failAfter = -1;
    QString failMessage = QStringLiteral("The translation service stopped.");
    // Every run ends at once as cancelled, as an interrupted session does.
    bool interruptEveryRun = false;
    // After this many answers nothing more comes until the run is cancelled; negative: never.
    int stallAfter = -1;
    // Runs before each answer is given, as the user's edits do while a run goes on.
    std::function<void()> beforeEachAnswer;
    std::vector<Clock::TimePoint> runs;
    std::vector<Request> lastBatch;
    int preparations = 0;

private:
    struct Run {
        std::vector<Request> pending;
        QString target;
        std::function<void(Response)> response;
        std::function<void(Outcome)> done;
        int answered = 0;
        bool ended = false;
    };

    void step(const std::shared_ptr<Run> &state)
    {
        m_scheduler->runSoon([this, state] {
            if (state->ended)
                return;
            if (failAfter >= 0 && state->answered >= failAfter) {
                state->ended = true;
                state->done({ Outcome::Kind::failed, failMessage });
                return;
            }
            if (state->pending.empty()) {
                state->ended = true;
                state->done({});
                return;
            }
            if (stallAfter >= 0 && state->answered >= stallAfter)
                return;
            if (beforeEachAnswer)
                beforeEachAnswer();
            const Request next = state->pending.front();
            state->pending.erase(state->pending.begin());
            ++state->answered;
            state->response({ next.clientIdentifier, state->target + ":" + next.sourceText });
            step(state);
        });
    }

    std::shared_ptr<Scheduler> m_scheduler;
};
