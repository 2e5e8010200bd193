/*
 * Stands in for the render engine by logging requests instead of drawing. Most calls become text
 * lines in one list, so a test can check their order across different methods. Span settings and
 * the off-screen hold are kept as latest values outside that list. Nothing here clears the log, so
 * a test that cares only about later calls has to clear it itself.
 */
#pragma once

#include "model/core/VXArtboard.h"
#include "render/board/ArtboardImageStore.h"
#include "render/engine/RenderEngineAPI.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Records every call as a line ("syncBoard <id>", "markDirty <id>", ...), in order.
class FakeRenderEngine final : public RenderEngineAPI
{
public:
    // A real store owned by this fake, so the reference is valid only while the fake lives.
    ArtboardImageStore &artboardImageStore() override { return m_store; }
    bool owesPictures() const override { return owing; }
    // What `owesPictures` answers.
    bool owing = false;

    // The second argument is dropped, so the log can't show which id came with the board.
    void registerBoard(const std::shared_ptr<VXArtboard> &artboard, const std::optional<QUuid> &) override
    {
        record("registerBoard", artboard->id());
    }
    void unregisterBoard(const QUuid &id) override { record("unregisterBoard", id); }
    void syncBoard(const VXArtboard &artboard) override { record("syncBoard", artboard.id()); }
    void markDirty(const QUuid &id) override { record("markDirty", id); }
    void markAllBoardsDirty() override { calls << QStringLiteral("markAllBoardsDirty"); }
    // The line names the artboard first and the model second, the reverse of the parameter order,
    // and leaves out the screen role.
    void reloadScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole) override
    {
        record("reloadScreenImage", artboardID, modelID);
    }
    void invalidateScreenImage(const QUuid &modelID, const QUuid &artboardID, VXScreenRole) override
    {
        record("invalidateScreenImage", artboardID, modelID);
    }
    // Kept out of the calls: the canvas repeats them whenever its rows change.
    void setSpanNeighborAspects(const QUuid &id, std::optional<float> left, std::optional<float> right) override
    {
        // Inserting replaces the earlier entry for the same id, so only the last pair of
        // neighbours can be checked.
        spanAspects.insert(id, { left, right });
    }
    void setSpanSources(const QUuid &id, const std::optional<QUuid> &left, const std::optional<QUuid> &right) override
    {
        spanSources.insert(id, { left, right });
    }
    void markPresetDirty(const std::shared_ptr<VXArtboard> &artboard, bool disableAnimation) override
    {
        // The flag is written as 1 or 0, so a line ends in " 1" when animation is disabled.
        calls << QStringLiteral("markPresetDirty %1 %2").arg(key(artboard->id())).arg(disableAnimation);
    }
    void beginPresetBatch() override { calls << QStringLiteral("beginPresetBatch"); }
    void endPresetBatch() override { calls << QStringLiteral("endPresetBatch"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void resume() override { calls << QStringLiteral("resume"); }
    void beginTemporaryResume() override { calls << QStringLiteral("beginTemporaryResume"); }
    void endTemporaryResume() override { calls << QStringLiteral("endTemporaryResume"); }
    void restartIfShutDown() override { calls << QStringLiteral("restartIfShutDown"); }
    void holdOffScreenBoards(bool hold) override { holdsOffScreenBoards = hold; }

    // The form used for ids throughout the log; tests should build their expected text with it.
    static QString key(const QUuid &id) { return id.toString(QUuid::WithoutBraces); }
    // The calls with the given name, as the identifiers they named.
    [[nodiscard]] QStringList callsNamed(const QString &name) const
    {
        QStringList ids;
        for (const auto &line : calls) {
            // The added space makes the whole name match, not just its beginning. It also means
            // that calls logged without an argument, such as "pause", are never returned here and
            // must be looked up in calls.
            if (line.startsWith(name + QLatin1Char(' ')))
                ids << line.mid(name.size() + 1);
        }
        return ids;
    }

    QStringList calls;
    // Holds the last value passed to holdOffScreenBoards(), which leaves no line in calls.
    bool holdsOffScreenBoards = false;
    QHash<QUuid, std::pair<std::optional<float>, std::optional<float>>> spanAspects;
    QHash<QUuid, std::pair<std::optional<QUuid>, std::optional<QUuid>>> spanSources;

private:
    // With a second id the line has three parts, separated by single spaces.
    void record(const char *name, const QUuid &id, const std::optional<QUuid> &second = std::nullopt)
    {
        QString line = QLatin1String(name) + QLatin1Char(' ') + key(id);
        if (second)
            line += QLatin1Char(' ') + key(*second);
        calls << line;
    }

    ArtboardImageStore m_store;
};
