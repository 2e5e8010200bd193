#pragma once

#include "platform/Cancellable.h"
#include "platform/Observation.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

class VXCanvasViewModel;

// The document's boards as the question "would this preset make a second header,
// search-results or universal artboard?" reads them: each board's root (a language
// variant's base, any other board itself) and the base boards of each purpose.
struct CreativeAssetBoards {
    QHash<QUuid, QUuid> roots;
    QHash<QString, QList<QUuid>> basesByPurpose;

    [[nodiscard]] static CreativeAssetBoards read(const VXCanvasViewModel &viewModel);
    // Giving these boards the preset would make a second board of its creative purpose.
    [[nodiscard]] bool wouldDuplicate(const QString &presetID, const QList<QUuid> &artboardIDs) const;
};

// The same answers, read once and kept until the list of boards or a board's preset,
// purpose, variation or parent changes. A reader's tracking scope watches the cache alone,
// not every board, and hears of each such change. Main thread only.
class CreativeAssetCache
{
public:
    explicit CreativeAssetCache(const VXCanvasViewModel &viewModel)
        : m_viewModel(viewModel)
    {
    }

    [[nodiscard]] bool wouldDuplicate(const QString &presetID, const QList<QUuid> &artboardIDs) const;

private:
    const VXCanvasViewModel &m_viewModel;
    mutable ObservationRegistrar m_registrar;
    mutable std::optional<CreativeAssetBoards> m_boards;
    mutable Cancellable m_watch;
};
