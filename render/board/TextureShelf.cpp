/*
 * Keeps returned GPU textures in lists per size key, readbacks also by pixel format, and hands
 * them out again. A take removes the entry, so a texture has one user until it is returned; an
 * empty answer tells the caller to make its own. The size passed with a returned render target
 * must be its real one, since later takes rely on it.
 */
#include "render/board/TextureShelf.h"

namespace {

template <typename Pool> int pooledCount(const Pool &pool)
{
    int count = 0;
    for (const auto &entry : pool)
        count += int(entry.second.size());
    return count;
}

} // namespace

QString TextureShelf::renderTargetKey(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

QString TextureShelf::readbackKey(int width, int height, int pixelFormat)
{
    return QStringLiteral("%1x%2-%3").arg(width).arg(height).arg(pixelFormat);
}

std::optional<RenderTarget> TextureShelf::takeRenderTarget(int width, int height)
{
    const auto it = m_renderTargets.find(renderTargetKey(width, height));
    if (it == m_renderTargets.end() || it->second.empty()) {
        // Only render target misses count as minted; a readback miss leaves the counters alone.
        ++m_minted;
        return std::nullopt;
    }
    // The most recently returned target is the one most likely still warm.
    RenderTarget target = std::move(it->second.back());
    it->second.pop_back();
    ++m_hits;
    return target;
}

void TextureShelf::returnRenderTarget(RenderTarget target, int width, int height)
{
    // The mutex is not recursive: calling this while holding lock() would deadlock.
    const std::lock_guard guard(m_lock);
    auto &list = m_renderTargets[renderTargetKey(width, height)];
    // A fifth target of one size is dropped, as is any once 48 are pooled over all sizes.
    if (int(list.size()) >= maxPerKey || pooledCount(m_renderTargets) >= maxPerKind)
        return;
    list.push_back(std::move(target));
}

std::shared_ptr<ReadbackTexture> TextureShelf::takeReadback(int width, int height, int pixelFormat)
{
    const auto it = m_readbacks.find(readbackKey(width, height, pixelFormat));
    if (it == m_readbacks.end() || it->second.empty())
        return nullptr;
    auto texture = std::move(it->second.back());
    it->second.pop_back();
    ++m_hits;
    return texture;
}

void TextureShelf::returnReadbacks(const std::vector<std::shared_ptr<ReadbackTexture>> &textures)
{
    // Counted once and then kept in step by hand, which saves a walk over the pool for each
    // texture.
    int poolCount = pooledCount(m_readbacks);
    for (const auto &texture : textures) {
        if (!texture)
            continue;
        auto &list = m_readbacks[readbackKey(texture->width, texture->height, texture->pixelFormat)];
        if (int(list.size()) >= maxPerKey || poolCount >= maxPerKind)
            continue;
        // A pooled texture's pixels will be drawn over: what they showed no longer counts.
        texture->drawList.reset();
        list.push_back(texture);
        ++poolCount;
    }
}

void TextureShelf::dropReadbacks()
{
    m_readbacks.clear();
}

QString TextureShelf::stats() const
{
    return QStringLiteral("shelf rt=%1 rb=%2 hits=%3 minted=%4")
        .arg(pooledCount(m_renderTargets))
        .arg(pooledCount(m_readbacks))
        .arg(m_hits)
        .arg(m_minted);
}
