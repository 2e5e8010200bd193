#pragma once

#include "platform/CancellationToken.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <qcoro/qcorofwd.h>

class RenderEngineCore;
class VXArtboard;

// The engine's callback operations as awaitable steps of an export or preview run. Main
// thread only.

// Ends once `wait` calls back; at once without a wait.
QCoro::Task<void> shapeBakesIdle(std::function<void(std::function<void()> done)> wait);

// Every board draws, reads back and composites a frame newer than the call. A
// cancellation ends the wait at once. Throws LiveExportError or CancellationError.
QCoro::Task<void> settleFrames(
    RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token);

// One settle wait over a chunk whose boards are awaited one at a time, so a board is
// composed as soon as it has settled while the ones after it still draw.
class SettlingBoards
{
public:
    // Starts the wait at once, as `settleFrames` does.
    SettlingBoards(RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token);
    // Abandons the wait.
    ~SettlingBoards();
    SettlingBoards(const SettlingBoards &) = delete;
    SettlingBoards &operator=(const SettlingBoards &) = delete;

    // Ends once each of `artboardIDs` that the wait covers has settled. Throws the wait's
    // LiveExportError, or CancellationError when cancelled or abandoned first.
    QCoro::Task<void> settled(QList<QUuid> artboardIDs);
    // The same for one board and the boards it takes strips from.
    QCoro::Task<void> boardSettled(RenderEngineCore &core, QUuid artboardID);
    // Ends the wait; whoever still waits hears CancellationError.
    void abandon();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
// The board's export image; a stale frame is re-settled once, with the boards it spans
// with, and composed again. `runLabel` starts the log line ("Live export"). Throws
// LiveExportError or CancellationError.
QCoro::Task<QImage> composeResettlingOnce(RenderEngineCore &core, const VXArtboard &artboard, bool includeBackground,
    bool includeTextAndImages, double scale, CancellationToken token, QString runLabel);
// Waits until the board and the boards it takes strips from have settled, then composes
// it as `composeResettlingOnce` does.
QCoro::Task<QImage> composeOnceSettled(std::shared_ptr<SettlingBoards> settling, RenderEngineCore &core,
    const VXArtboard &artboard, bool includeBackground, bool includeTextAndImages, double scale,
    CancellationToken token, QString runLabel);
