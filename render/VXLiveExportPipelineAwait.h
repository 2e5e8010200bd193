#pragma once

#include "platform/CancellationToken.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>
#include <qcoro/qcorofwd.h>

class RenderEngineCore;
class VXArtboard;

// The engine's callback operations as awaitable steps of an export or preview run. Main
// thread only.

// Every board draws, reads back and composites a frame newer than the call. A
// cancellation ends the wait at once. Throws LiveExportError or CancellationError.
QCoro::Task<void> settleFrames(
    RenderEngineCore &core, QList<QUuid> artboardIDs, double timeout, CancellationToken token);
// The board's export image; a stale frame is re-settled once, with the boards it spans
// with, and composed again. `runLabel` starts the log line ("Live export"). Throws
// LiveExportError or CancellationError.
QCoro::Task<QImage> composeResettlingOnce(RenderEngineCore &core, const VXArtboard &artboard, bool includeBackground,
    bool includeTextAndImages, double scale, CancellationToken token, QString runLabel);
