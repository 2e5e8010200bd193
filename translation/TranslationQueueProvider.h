#pragma once

#include "translation/TranslationQueue.h"
#include "translation/TranslationWorkers.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <variant>
#include <vector>

class LanguageLayerManager;
class RenderEngineAPI;
class VXCanvasViewModel;

// A document window's translation runner: on every change of the window's queue it
// plans what runs now (each language's oldest batch first, else its artboard item under
// way, else its first by base artboard; one job per language, languages side by side), starts a
// worker for each newly planned item and removes the workers whose item left the plan,
// which cancels their tasks. Items of the manual engine, or whose artboards are gone, are
// finished without translating. Main thread.
class TranslationQueueProvider final : public QObject
{
    Q_OBJECT

public:
    struct ScheduledItem {
        QString id;
        QString languageCode;
        std::variant<TranslationQueue::WorkItem, TranslationQueue::BatchJobPtr> kind;

        friend bool operator==(const ScheduledItem &a, const ScheduledItem &b) { return a.id == b.id; }
    };

    // Attaches the window's objects to the queue and plans at once.
    TranslationQueueProvider(std::shared_ptr<TranslationQueue> queue, std::shared_ptr<VXCanvasViewModel> viewModel,
        std::weak_ptr<RenderEngineAPI> engine, std::shared_ptr<LanguageLayerManager> languageManager,
        TranslationWorkerEnvironment environment, QObject *parent = nullptr);
    ~TranslationQueueProvider() override;

    // "art-<code>-<BASE>-<RUN>" and "bat-<code>-<JOB>".
    [[nodiscard]] static QString itemID(const TranslationQueue::WorkItem &item);
    [[nodiscard]] static QString itemID(const TranslationQueue::BatchJob &job);

    // What runs now, from the queue's contents alone.
    [[nodiscard]] static std::vector<ScheduledItem> scheduledItems(const TranslationQueue &queue);
    [[nodiscard]] std::vector<ScheduledItem> scheduledItems() const { return scheduledItems(*m_queue); }
    [[nodiscard]] const std::map<QString, std::shared_ptr<TranslationWorker>> &workers() const { return m_workers; }
    [[nodiscard]] const std::shared_ptr<TranslationQueue> &queue() const { return m_queue; }

    // Plans again now; the queue's changes ask for it on the next turn of the event loop.
    void refresh();

private:
    void scheduleRefresh();
    [[nodiscard]] std::shared_ptr<TranslationWorker> makeWorker(const ScheduledItem &item, bool &finishNow) const;

    std::shared_ptr<TranslationQueue> m_queue;
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::weak_ptr<RenderEngineAPI> m_engine;
    std::shared_ptr<LanguageLayerManager> m_languageManager;
    TranslationWorkerEnvironment m_environment;
    std::map<QString, std::shared_ptr<TranslationWorker>> m_workers;
    Cancellable m_observation;
    bool m_refreshPending = false;
};
