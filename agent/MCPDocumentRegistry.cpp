/*
 * Keeps the list of registered documents, pairs each with the backing document of its window, and
 * opens, creates and saves documents for agents. An entry starts without a backing document;
 * associate() fills it in once the controller lists one with the same window. Opening hands the
 * path to the controller, shows the window and then polls the list until that pairing appears, so
 * it depends on registerDocument() and associate() being called in that order meanwhile.
 * Identifiers are computed from the entry whenever they are needed and are not stored.
 */
#include "agent/MCPDocumentRegistry.h"

#include "agent/AgentLogging.h"
#include "agent/MCPBackingDocument.h"
#include "canvas/GlimmetDocument.h"
#include "platform/CallbackAwaiter.h"
#include "platform/SteppedTask.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

namespace {

// The last attempt is not followed by a pause, so 20 attempts make 19 pauses of 100 ms: opening
// gives up after about 1.9 seconds.
constexpr int registrationAttempts = 20;
constexpr auto registrationInterval = std::chrono::milliseconds(100);

QString fileURLString(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

MCPDocumentRegistry::MCPDocumentRegistry(std::shared_ptr<Scheduler> scheduler)
    : m_scheduler(std::move(scheduler))
{
}

MCPDocumentRegistry::~MCPDocumentRegistry() = default;

void MCPDocumentRegistry::setDocumentController(std::weak_ptr<MCPDocumentController> controller)
{
    m_controller = std::move(controller);
}

std::shared_ptr<MCPDocumentController> MCPDocumentRegistry::controller() const
{
    // Null when no controller was set or when the application has already destroyed it; callers
    // have to check.
    return m_controller.lock();
}

void MCPDocumentRegistry::registerDocument(const std::shared_ptr<GlimmetDocument> &document)
{
    if (!document)
        return;
    // Compares object identity. Registering a document twice keeps the first entry along with any
    // backing document it has gained.
    const bool known = std::any_of(
        m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.document == document; });
    if (known) {
        qCDebug(lcAgentRegistry) << "Document already registered";
        return;
    }
    m_entries.push_back({ document, nullptr });
    qCInfo(lcAgentRegistry) << "Document registered (pending window association)";
}

void MCPDocumentRegistry::associate(const std::shared_ptr<GlimmetDocument> &document, QObject *window)
{
    if (!window)
        return;
    const auto entry = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry &candidate) { return candidate.document == document; });
    if (entry == m_entries.end())
        return;
    const auto controller = this->controller();
    const auto documents = controller ? controller->documents() : std::vector<std::shared_ptr<MCPBackingDocument>> {};
    for (const auto &backing : documents) {
        if (backing && backing->window() == window) {
            // From here on the identifier follows the backing document: if that has a path, the
            // document's "untitled-" name stops working and its file URL takes over. This is also
            // the change waitForEntry() polls for.
            entry->backing = backing;
            if (const auto path = backing->filePath())
                qCInfo(lcAgentRegistry).noquote()
                    << QStringLiteral("Document associated with window: %1").arg(QFileInfo(*path).fileName());
            else
                qCInfo(lcAgentRegistry) << "Document associated with window (untitled)";
            return;
        }
    }
    qCDebug(lcAgentRegistry) << "Window association pending for registered document";
}

void MCPDocumentRegistry::unregisterDocument(const GlimmetDocument &document)
{
    std::erase_if(m_entries, [&](const Entry &entry) { return entry.document.get() == &document; });
    qCInfo(lcAgentRegistry) << "Document unregistered";
}

QString MCPDocumentRegistry::documentID(const GlimmetDocument &document, const MCPBackingDocument *backing)
{
    if (backing) {
        // A backing document without a path falls through to the address form, just like a missing
        // one.
        if (const auto path = backing->filePath())
            return fileURLString(*path);
    }
    // The object's address: unique among open documents and fixed while it lives.
    const auto identity = static_cast<qint64>(reinterpret_cast<quintptr>(&document));
    return QStringLiteral("untitled-") + QString::number(identity);
}

std::shared_ptr<GlimmetDocument> MCPDocumentRegistry::document(const QString &identifier) const
{
    for (const Entry &entry : m_entries) {
        // The identifier is computed afresh for each comparison, so one an agent kept from before
        // the document gained or changed its path no longer matches.
        if (documentID(*entry.document, entry.backing.get()) == identifier)
            return entry.document;
    }
    return nullptr;
}

// Null has two meanings here: the document is not registered, or it is registered but not yet
// associated with a window.
std::shared_ptr<MCPBackingDocument> MCPDocumentRegistry::backingDocument(const GlimmetDocument &document) const
{
    for (const Entry &entry : m_entries) {
        if (entry.document.get() == &document)
            return entry.backing;
    }
    return nullptr;
}

std::vector<MCPDocumentRegistry::OpenDocument> MCPDocumentRegistry::openDocuments() const
{
    // Sorts a copy, so that m_entries stays in registration order.
    std::vector<Entry> ordered = m_entries;
    if (const auto controller = this->controller()) {
        const auto documents = controller->documents();
        // An entry's place in the controller's list, or the list's length when it has none, which
        // puts it last. With the controller listing A, B and the entries B, unassociated, A, the
        // ranks are 1, 2, 0 and the result is A, B, unassociated. The stable sort keeps
        // registration order among equal ranks.
        const auto rank = [&documents](const Entry &entry) {
            const auto found = std::find(documents.begin(), documents.end(), entry.backing);
            return entry.backing && found != documents.end() ? found - documents.begin()
                                                             : std::ptrdiff_t(documents.size());
        };
        std::stable_sort(ordered.begin(), ordered.end(),
            [&rank](const Entry &left, const Entry &right) { return rank(left) < rank(right); });
    }
    std::vector<OpenDocument> records;
    for (const Entry &entry : ordered) {
        records.push_back({ documentID(*entry.document, entry.backing.get()), entry.document,
            entry.backing ? entry.backing->filePath() : std::nullopt });
    }
    return records;
}

// The backing document is taken by value because the coroutine is suspended between attempts and a
// caller's reference might not last that long.
QCoro::Task<std::optional<MCPDocumentRegistry::Entry>> MCPDocumentRegistry::waitForEntry(
    std::shared_ptr<MCPBackingDocument> backing, int attempts, Scheduler::Duration interval)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The scan has no suspension point inside it, so the list cannot change under the loop;
        // the entry is returned as a copy.
        for (const Entry &entry : m_entries) {
            if (entry.backing && entry.backing == backing)
                co_return entry;
        }
        if (attempt + 1 < attempts) {
            // Kept in the coroutine's frame, so the handle of the scheduled call lives until the
            // wait is over.
            Cancellable pause;
            co_await CallbackAwaiter<bool>([&](CallbackAwaiter<bool>::Deliver deliver) {
                pause = m_scheduler->schedule(interval, [deliver] { deliver(true); });
            });
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> MCPDocumentRegistry::waitForLoading(std::shared_ptr<GlimmetDocument> document)
{
    // Every artboard of a large document is present before the agent sees it.
    const auto task = document->viewModel()->loadingTask();
    // A document with no loading task, or with a finished one, needs no wait.
    if (!task || task->isFinished())
        co_return;
    co_await CallbackAwaiter<bool>(
        [&task](CallbackAwaiter<bool>::Deliver deliver) { task->whenFinished([deliver] { deliver(true); }); });
}

QCoro::Task<MCPDocumentRegistry::Opened> MCPDocumentRegistry::finishOpening(MCPDocumentController::Opened opened)
{
    if (!opened.document)
        co_return Opened { {}, nullptr, MCPRegistryError { MCPRegistryError::Kind::controller, opened.error } };
    // The window has to be shown before the wait, as documents are registered when their window
    // appears.
    opened.document->showWindows();
    const auto entry = co_await waitForEntry(opened.document, registrationAttempts, registrationInterval);
    if (!entry)
        co_return Opened { {}, nullptr, MCPRegistryError { MCPRegistryError::Kind::documentNotRegistered, {} } };
    // An owning copy keeps the document alive through the wait for loading, even if its window
    // unregisters it meanwhile.
    const auto document = entry->document;
    co_await waitForLoading(document);
    // Computed after both waits, so the identifier reflects the path the document has now.
    co_return Opened { documentID(*document, opened.document.get()), document, std::nullopt };
}

QCoro::Task<MCPDocumentRegistry::Opened> MCPDocumentRegistry::openDocument(QString path)
{
    // Paths are compared as text. Another spelling of an open document's path finds no entry here
    // and goes on to the controller.
    const QString url = fileURLString(path);
    for (const Entry &entry : m_entries) {
        const auto filePath = entry.backing ? entry.backing->filePath() : std::nullopt;
        if (filePath && fileURLString(*filePath) == url) {
            // Copied before suspending: `entry` refers into m_entries, which may move its elements
            // if another document registers during the wait.
            const auto document = entry.document;
            const auto backing = entry.backing;
            co_await waitForLoading(document);
            co_return Opened { documentID(*document, backing.get()), document, std::nullopt };
        }
    }
    const auto controller = this->controller();
    if (!controller)
        co_return Opened { {}, nullptr, MCPRegistryError { MCPRegistryError::Kind::documentNotRegistered, {} } };
    co_return co_await finishOpening(controller->openDocument(path));
}

QCoro::Task<MCPDocumentRegistry::Opened> MCPDocumentRegistry::createUntitledDocument()
{
    const auto controller = this->controller();
    if (!controller)
        co_return Opened { {}, nullptr, MCPRegistryError { MCPRegistryError::Kind::documentNotRegistered, {} } };
    co_return co_await finishOpening(controller->openUntitledDocument());
}

// The checks run from cheapest to dearest, and save() comes last, so each earlier return leaves
// the disk untouched.
std::optional<MCPRegistryError> MCPDocumentRegistry::saveSafely(MCPBackingDocument &backing)
{
    const auto path = backing.filePath();
    // Both a path and a file type are needed; without either the document counts as untitled.
    if (!path || !backing.fileType())
        return MCPRegistryError { MCPRegistryError::Kind::untitledDocument, {} };
    const QFileInfo onDisk(*path);
    if (!onDisk.exists())
        return MCPRegistryError { MCPRegistryError::Kind::fileMissing, *path };
    // The contents are compared, not the folder's time, which the program's own Quick Look
    // writes move too.
    if (const auto known = backing.knownPackageState()) {
        // Reached only when the backing document has a recorded state; without one there is
        // nothing to compare and the save goes ahead.
        if (GlimmetPackage::diskState(*path) != *known)
            return MCPRegistryError { MCPRegistryError::Kind::fileChangedOnDisk, *path };
    }
    if (auto error = backing.save())
        return MCPRegistryError { MCPRegistryError::Kind::controller, *error };
    return std::nullopt;
}
