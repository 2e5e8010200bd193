/*
 * Loads the pictures of the two displays and keeps one cache entry for each. `setScreenImages`
 * loads the inner display first and the cover from its completion; `loadScreen` starts a read,
 * joins a running one or answers from the cache. An absent or failing picture falls back to a
 * placeholder shared by the process. Two ids guard against late answers: the request id stops an
 * outdated chain before the cover, and an entry's generation keeps an old read from storing its
 * texture. The runtime must be owned by a shared_ptr, since loads hold it through
 * `shared_from_this`.
 */
#include "platform/scene3d/Scene3DTexture.h"
#include "render/devices/DuoScreenLoad.h"
#include "render/devices/ScreenTextureLoader.h"
#include "render/devices/VXDuoRuntime.h"

namespace {

using Texture = VXDuoRuntime::Texture;

// Screens are read on a worker thread and answered on the main thread, as device
// screenshots are.
VXDuoRuntime::TextureLoader defaultLoader()
{
    VXDuoRuntime::TextureLoader loader;
    loader.loadFile = [](const QUrl &file, const VXDuoRuntime::TextureLoader::Completion &done) {
        ScreenTextureLoader::load(file, done);
    };
    loader.loadResource = [](const QString &name, const VXDuoRuntime::TextureLoader::Completion &done) {
        ScreenTextureLoader::loadResource(name, done);
    };
    return loader;
}

VXDuoRuntime::TextureLoader &loader()
{
    static VXDuoRuntime::TextureLoader current = defaultLoader();
    return current;
}

// Shared by every runtime of the process; a failed placeholder is not read again.
std::map<VXDuoRuntime::Screen, std::shared_ptr<DuoScreenLoad>> &placeholderTasks()
{
    static std::map<VXDuoRuntime::Screen, std::shared_ptr<DuoScreenLoad>> tasks;
    return tasks;
}

// The task enters the map before its read starts, so later callers join it, and it stays there
// afterwards with its result, null included.
void placeholder(VXDuoRuntime::Screen screen, std::function<void(const Texture &)> done)
{
    auto &tasks = placeholderTasks();
    auto found = tasks.find(screen);
    if (found == tasks.end()) {
        auto task = std::make_shared<DuoScreenLoad>();
        found = tasks.emplace(screen, task).first;
        const QString name = screen == VXDuoRuntime::Screen::inner ? QStringLiteral("Placeholder-Generic")
                                                                   : QStringLiteral("Placeholder-iPad");
        loader().loadResource(name, [task](Texture texture) { task->finish(std::move(texture)); });
    }
    found->second->whenDone(std::move(done));
}

void startLoad(VXDuoRuntime::Screen screen, const std::optional<QUrl> &url, const std::shared_ptr<DuoScreenLoad> &load)
{
    const auto finish = [load](const Texture &texture) { load->finish(texture); };
    if (!url) {
        placeholder(screen, finish);
        return;
    }
    loader().loadFile(*url, [load, screen, finish](Texture texture) {
        // A cancelled load ends with what it has; its picture is no longer wanted, so no
        // placeholder is read for it.
        if (texture || load->isCancelled())
            load->finish(std::move(texture));
        else
            placeholder(screen, finish);
    });
}

} // namespace

// Replaces the loader for every runtime of the process; reads already started keep the callbacks
// they were given.
void VXDuoRuntime::setTextureLoader(TextureLoader textureLoader)
{
    loader() = std::move(textureLoader);
}

void VXDuoRuntime::resetTextureLoader()
{
    loader() = defaultLoader();
}

void VXDuoRuntime::resetPlaceholdersForTesting()
{
    placeholderTasks().clear();
}

const VXDuoRuntime::ScreenCache *VXDuoRuntime::screenCache(Screen screen) const
{
    const auto found = m_screenCaches.find(screen);
    return found == m_screenCaches.end() ? nullptr : &found->second;
}

void VXDuoRuntime::setScreenImages(
    const std::optional<QUrl> &primary, const std::optional<QUrl> &cover, std::function<void()> done)
{
    const std::vector<std::optional<QUrl>> requested { primary, cover };
    // Repeating the same pair keeps the id, so a chain already under way stays valid and goes on
    // to the cover. After a different pair the earlier chain finds a new id once its inner load
    // answers, runs its `done` and leaves the cover alone.
    if (requested != m_requestedImages) {
        m_requestedImages = requested;
        m_screenRequest = QUuid::createUuid();
    }
    const QUuid request = m_screenRequest;
    // The runtime stays alive while its loads run.
    auto self = shared_from_this();
    loadScreen(Screen::inner, primary, [self, request, cover, done = std::move(done)]() mutable {
        // A newer request or an invalidation took over while the inner display loaded.
        if (self->m_screenRequest != request) {
            if (done)
                done();
            return;
        }
        self->loadScreen(Screen::cover, cover, [done = std::move(done)] {
            if (done)
                done();
        });
    });
}

void VXDuoRuntime::loadScreen(Screen screen, const std::optional<QUrl> &url, std::function<void()> then)
{
    auto found = m_screenCaches.find(screen);
    // A finished entry with the same URL is reused even if its texture is null; another URL or a
    // call to `invalidateScreen` leads to a new read.
    if (found == m_screenCaches.end() || found->second.url != url) {
        if (found != m_screenCaches.end() && found->second.loading)
            found->second.loading->cancel();
        ScreenCache entry;
        entry.url = url;
        entry.generation = QUuid::createUuid();
        entry.loading = std::make_shared<DuoScreenLoad>();
        found = m_screenCaches.insert_or_assign(screen, std::move(entry)).first;
        // Started after the entry is in place, so a read that answers at once is stored too.
        startLoad(screen, url, std::shared_ptr<DuoScreenLoad>(found->second.loading));
        // Looked up again instead of trusting the old iterator, because a loader that answers at
        // once runs code inside `startLoad`.
        found = m_screenCaches.find(screen);
    }
    if (found == m_screenCaches.end() || !found->second.loading) {
        then();
        return;
    }
    const QUuid generation = found->second.generation;
    auto self = shared_from_this();
    // Held here: a read that has already answered clears the entry's handle during the call.
    const auto load = found->second.loading;
    load->whenDone([self, screen, generation, then = std::move(then)](const Texture &texture) {
        const auto entry = self->m_screenCaches.find(screen);
        // Only the display's newest load may store its result.
        if (entry != self->m_screenCaches.end() && entry->second.generation == generation) {
            entry->second.texture = texture;
            entry->second.loading.reset();
        }
        // Runs for an outdated load too, so that `setScreenImages` gets to its own id check and to
        // `done`.
        then();
    });
}

void VXDuoRuntime::invalidateScreen(Screen screen)
{
    // Comes before the lookup, so a chain in progress stops even if this display has no entry.
    m_screenRequest = QUuid::createUuid();
    m_requestedImages.clear();
    const auto found = m_screenCaches.find(screen);
    if (found == m_screenCaches.end())
        return;
    if (found->second.loading)
        found->second.loading->cancel();
    m_screenCaches.erase(found);
}
