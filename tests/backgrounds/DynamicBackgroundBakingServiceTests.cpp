/*
 * Bakes a one-rectangle design from a temporary folder through the service, then asks for an id
 * the library does not have. Both answers come through a callback on a manual scheduler's turn, so
 * nothing arrives until the test runs that scheduler. The successful bake is polled because its
 * work happens on the pool; the refused one is expected after a single turn.
 */
#include "backgrounds/DynamicBackgroundBakingService.h"
#include "backgrounds/DynamicBackgroundLibrary.h"
#include "backgrounds/DynamicBackgroundRecipe+Design.h"
#include "platform/ManualScheduler.h"
#include "tests/support/SpinUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct Answer {
    bool called = false;
    std::optional<QString> error;
};

// Runs the scheduler's turns until the answer arrives; the bake itself is on the pool.
void waitFor(ManualScheduler &scheduler, const Answer &answer)
{
    const QDeadlineTimer deadline(TestSupport::hangBound);
    // The deadline turns a lost answer into an ordinary failure: the loop ends and the caller's
    // check of called reports it.
    while (!answer.called && !deadline.hasExpired()) {
        scheduler.runPending();
        QThread::yieldCurrentThread();
    }
}

} // namespace

TEST(DynamicBackgroundBakingService, BakesALibraryDesignAndAnswersOnTheSchedulerTurn)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath("designs")));
    // The dynamic- prefix and the extension are not part of the id, so this design is looked up as
    // plain.
    QFile svg(root.filePath("designs/dynamic-plain.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">)"
              R"(<rect width="200" height="100" fill="#3366CC"/></svg>)");
    svg.close();

    auto scheduler = std::make_shared<ManualScheduler>();
    auto library = std::make_shared<DynamicBackgroundLibrary>(root.filePath("designs"), scheduler);
    const auto design = library->design("plain");
    ASSERT_TRUE(design);
    DynamicBackgroundBakingService service(library, scheduler);

    const QString path = root.filePath("baked.heic");
    Answer answer;
    service.bake(defaultRecipe(*design), "plain", QSizeF(64, 32), path, [&](std::optional<QString> error) {
        answer = { true, std::move(error) };
    });
    // Holds even if the pool has already finished, since the answer waits for a scheduler turn.
    EXPECT_FALSE(answer.called);
    waitFor(*scheduler, answer);
    ASSERT_TRUE(answer.called);
    EXPECT_FALSE(answer.error) << answer.error.value_or(QString()).toStdString();
    EXPECT_TRUE(QFile::exists(path));

    const QString missingPath = root.filePath("missing.heic");
    Answer missing;
    service.bake(
        defaultRecipe(*design), "no-such-design", QSizeF(64, 32), missingPath, [&](std::optional<QString> error) {
            missing = { true, std::move(error) };
        });
    EXPECT_FALSE(missing.called);
    // One turn must be enough here: the refusal is queued by the time bake() returns.
    scheduler->runPending();
    ASSERT_TRUE(missing.called);
    ASSERT_TRUE(missing.error);
    EXPECT_TRUE(missing.error->contains("no-such-design"));
    EXPECT_FALSE(QFile::exists(missingPath));
}
