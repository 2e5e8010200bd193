#pragma once

#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct Scene3DDrawList;

// A pooled render target: the renderer's low-level texture and the texture resource
// made from it. Both are opaque here; the 3D layer owns what they point at.
struct RenderTarget {
    std::shared_ptr<void> lowLevel;
    std::shared_ptr<void> resource;
};

// A GPU texture that a board's render target is copied into for compositing; it
// knows its own size and pixel format, which is what the shelf keys it by.
struct ReadbackTexture {
    int width = 0;
    int height = 0;
    int pixelFormat = 0;
    std::shared_ptr<void> handle;
    // What the pixels show, once read back from a drawn frame: a later pass that would
    // draw the same list can show them again instead.
    std::shared_ptr<const Scene3DDrawList> drawList {};
};

// Reusable render targets and readback textures of one engine, keyed by size, so that
// boards coming and going rarely allocate GPU memory. Returns beyond the limits drop
// the texture. Only returnRenderTarget locks by itself; the other calls expect the
// caller to hold lock(). The engine takes this lock while holding its state lock,
// never the other way round.
class TextureShelf
{
public:
    static constexpr int maxPerKey = 4;
    static constexpr int maxPerKind = 48;

    [[nodiscard]] std::mutex &lock() { return m_lock; }

    [[nodiscard]] std::optional<RenderTarget> takeRenderTarget(int width, int height);
    void returnRenderTarget(RenderTarget target, int width, int height);
    [[nodiscard]] std::shared_ptr<ReadbackTexture> takeReadback(int width, int height, int pixelFormat);
    void returnReadbacks(const std::vector<std::shared_ptr<ReadbackTexture>> &textures);
    // Forgets every pooled readback with its pixels: a parked engine keeps none.
    void dropReadbacks();
    [[nodiscard]] QString stats() const;

    [[nodiscard]] static QString renderTargetKey(int width, int height);
    [[nodiscard]] static QString readbackKey(int width, int height, int pixelFormat);

private:
    std::mutex m_lock;
    std::map<QString, std::vector<RenderTarget>> m_renderTargets;
    std::map<QString, std::vector<std::shared_ptr<ReadbackTexture>>> m_readbacks;
    int m_hits = 0;
    int m_minted = 0;
};
