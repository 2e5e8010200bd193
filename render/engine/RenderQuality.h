#pragma once

#include <QList>
#include <QString>
#include <optional>

// The preview render quality the user picks: boards render at 800 pixels per scene
// unit at `high`, 400 at `regular`. Export always renders at full density.
class RenderQuality
{
public:
    enum Value { regular, high };

    constexpr RenderQuality(Value value)
        : m_value(value)
    {
    }
    [[nodiscard]] constexpr Value value() const { return m_value; }
    friend constexpr bool operator==(RenderQuality, RenderQuality) = default;

    [[nodiscard]] static const QList<RenderQuality> &allCases();
    // "regular" or "high".
    [[nodiscard]] QString rawValue() const;
    // Exact, case-sensitive match of a raw value.
    [[nodiscard]] static std::optional<RenderQuality> fromRawValue(const QString &raw);
    [[nodiscard]] int pixelsPerSceneUnit() const;

    // The process-wide copy of the user's choice, read by render and canvas code on any
    // thread without touching the preferences; initially `high`.
    [[nodiscard]] static RenderQuality current();
    static void setCurrent(RenderQuality quality);

private:
    Value m_value;
};

inline size_t qHash(RenderQuality quality, size_t seed = 0) noexcept
{
    return ::qHash(int(quality.value()), seed);
}
