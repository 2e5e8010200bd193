/*
 * Builds icons whose symbol shape comes from the theme and whose colour is worked out at drawing
 * time. Each public factory goes through tinted(), which looks up the theme icon and wraps it in a
 * TintedIconEngine; painting and pixmap requests then meet in scaledPixmap(). That method picks
 * the colour for the mode, looks in the application-wide QPixmapCache, and otherwise recolours the
 * shape and stores it. Because the colour is part of the cache key, a palette change leads to new
 * entries instead of stale ones.
 */
#include "ui/SymbolIcon.h"

#include "platform/gui/SymbolIcons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The symbols of an upright and a lying card: the theme has one filled square for both,
// which reads as an empty check box. Their width over height.
std::optional<double> cardOutlineAspect(const QString &symbolName)
{
    if (symbolName == QLatin1String("rectangle.portrait"))
        return 0.62;
    if (symbolName == QLatin1String("rectangle"))
        return 1.6;
    return std::nullopt;
}

// A card's outline in `size` device pixels: its longer side spans the icon.
QPixmap cardOutline(QSize size, double aspect)
{
    // A worked case: 22 by 22 with aspect 0.62 gives a stroke of 2, a room of 20 by 20 and a card
    // of 12.4 by 20 placed at (4.8, 1). The pen straddles the outline, so taking one stroke width
    // off the size keeps its outer half inside the pixmap.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const double stroke = std::max(1.0, std::round(size.height() / 11.0));
    const QSizeF room = QSizeF(size) - QSizeF(stroke, stroke);
    const QSizeF card
        = aspect < 1 ? QSizeF(room.height() * aspect, room.height()) : QSizeF(room.width(), room.width() / aspect);
    const QRectF outline(QPointF((size.width() - card.width()) / 2, (size.height() - card.height()) / 2), card);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Black is only a carrier for coverage: scaledPixmap() replaces the colour and keeps the
    // alpha.
    painter.setPen(QPen(Qt::black, stroke));
    painter.setBrush(Qt::NoBrush);
    const double radius = std::min(card.width(), card.height()) * 0.18;
    painter.drawRoundedRect(outline, radius, radius);
    return pixmap;
}

// Draws the theme's single-colour icon in the colour of the mode it is asked for.
class TintedIconEngine final : public QIconEngine
{
public:
    TintedIconEngine(QString symbolName, QIcon themeIcon, std::optional<QColor> color,
        QPalette::ColorRole role = QPalette::WindowText)
        : m_symbolName(std::move(symbolName))
        , m_themeIcon(std::move(themeIcon))
        , m_color(std::move(color))
        , m_role(role)
    {
    }

    // Asks for the pixmap in device pixels, so a 16 by 16 rect on a screen with ratio 2 is drawn
    // from 32 by 32 pixels and stays sharp.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
        painter->drawPixmap(rect, drawn);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_themeIcon.actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels; `scale` is only stamped on the result as its device pixel ratio.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QColor color = tint(mode);
        // The mode is not in the key because its whole effect is the colour; rgba() includes the
        // alpha, so a faded tint and a full one stay apart.
        const QString key = QStringLiteral("glimmet-symbol %1 %2x%3 %4 %5")
                                .arg(m_symbolName)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(color.rgba(), 8, 16)
                                .arg(int(state));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached))
            return cached;
        // The theme draws at whole device pixels; the tint keeps only its coverage.
        const auto aspect = cardOutlineAspect(m_symbolName);
        // Normal is requested whatever the mode, so that the theme's own disabled or selected look
        // does not alter the shape before the tint is applied.
        QPixmap source = aspect ? cardOutline(size, *aspect) : m_themeIcon.pixmap(size, QIcon::Normal, state);
        if (source.isNull())
            return source;
        QPixmap tinted = source;
        // With a ratio of 1 the painter's coordinates match tinted.rect(), which counts device
        // pixels.
        tinted.setDevicePixelRatio(1);
        {
            QPainter painter(&tinted);
            // SourceIn keeps the alpha of what is already there and takes the colour from the
            // fill, so antialiased edges survive. The enclosing block ends the painter before the
            // pixmap is changed again and cached.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), color);
        }
        tinted.setDevicePixelRatio(scale);
        QPixmapCache::insert(key, tinted);
        return tinted;
    }

    QString key() const override { return QStringLiteral("GlimmetTintedSymbol"); }
    QIconEngine *clone() const override { return new TintedIconEngine(m_symbolName, m_themeIcon, m_color, m_role); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_themeIcon.availableSizes(mode, state);
    }
    QString iconName() override { return m_themeIcon.name(); }
    bool isNull() override { return m_themeIcon.isNull(); }

private:
    // Disabled is decided first. A fixed colour then keeps 40 % of its alpha (1.0 becomes 0.4),
    // while in the other modes it is used as it is, even when selected. Without a fixed colour,
    // Selected takes the highlighted text whatever m_role says.
    QColor tint(QIcon::Mode mode) const
    {
        const QPalette palette = QGuiApplication::palette();
        if (mode == QIcon::Disabled) {
            if (!m_color)
                return palette.color(QPalette::Disabled, m_role);
            QColor faded = *m_color;
            faded.setAlphaF(faded.alphaF() * 0.4f);
            return faded;
        }
        if (m_color)
            return *m_color;
        if (mode == QIcon::Selected)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        return palette.color(QPalette::Active, m_role);
    }

    QString m_symbolName;
    QIcon m_themeIcon;
    std::optional<QColor> m_color;
    QPalette::ColorRole m_role;
};

// The null check comes before the engine is made, so the two card symbols also need a theme icon
// although their outline is drawn here. The QIcon takes ownership of the engine.
QIcon tinted(const QString &symbolName, std::optional<QColor> color, QPalette::ColorRole role = QPalette::WindowText)
{
    QIcon theme = SymbolIcons::themeIcon(symbolName);
    if (theme.isNull())
        return {};
    return QIcon(new TintedIconEngine(symbolName, std::move(theme), std::move(color), role));
}

} // namespace

QString SymbolIcon::themeName(const QString &symbolName)
{
    return SymbolIcons::themeName(symbolName);
}

QIcon SymbolIcon::icon(const QString &symbolName)
{
    // No colour is passed, which leaves the engine to read the palette at each draw.
    return tinted(symbolName, std::nullopt);
}

QIcon SymbolIcon::icon(const QString &symbolName, const QColor &color)
{
    return tinted(symbolName, color);
}

QIcon SymbolIcon::secondaryIcon(const QString &symbolName)
{
    return tinted(symbolName, std::nullopt, QPalette::PlaceholderText);
}
