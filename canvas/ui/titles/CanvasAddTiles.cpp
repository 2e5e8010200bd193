#include "canvas/ui/titles/CanvasAddTiles.h"

#include "canvas/ui/titles/CanvasGroupAddButton.h"

#include <QPainter>
#include <QSet>
#include <QWidget>

CanvasAddTiles::CanvasAddTiles(QWidget &view, Host host)
    : m_view(view)
    , m_host(std::move(host))
{
}

void CanvasAddTiles::setEnabled(bool enabled)
{
    for (auto *button : std::as_const(m_buttons))
        button->setEnabled(enabled);
}

void CanvasAddTiles::sync()
{
    QSet<QString> shown;
    const QRectF bounds(m_view.rect());
    for (const auto &target : m_host.targets()) {
        if (!target.screenRect.intersects(bounds))
            continue;
        shown.insert(target.id);
        auto *button = m_buttons.value(target.id);
        if (!button) {
            button = new CanvasGroupAddButton(target.id, target.label, &m_view);
            button->setDrawnByHost(true);
            m_buttons.insert(target.id, button);
            button->show();
        }
        button->setLabel(target.label);
        // A reorder disables the tiles as adding does; Space sends their clicks to the canvas.
        button->setEnabled(m_host.isEnabled());
        button->setAttribute(Qt::WA_TransparentForMouseEvents, m_host.passesClicks());
        QObject::disconnect(button, &QAbstractButton::clicked, &m_view, nullptr);
        QObject::connect(button, &QAbstractButton::clicked, &m_view,
            [this, artboardID = target.artboardID] { m_host.add(artboardID); });
        const QRect frame = target.screenRect.toAlignedRect();
        if (button->geometry() != frame)
            button->setGeometry(frame);
    }
    // Out of the table before they are hidden: hiding the button the pointer was last on
    // tells the canvas the pointer came or went, and its cursor update syncs the tiles again
    // from inside the hide.
    QList<CanvasGroupAddButton *> gone;
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (shown.contains(it.key())) {
            ++it;
        } else {
            gone.append(it.value());
            it = m_buttons.erase(it);
        }
    }
    for (CanvasGroupAddButton *button : std::as_const(gone)) {
        // Gone from the canvas at once, not when the event loop gets to deleting it.
        button->hide();
        button->deleteLater();
    }
}

void CanvasAddTiles::paint(QPainter &p, double displayScale) const
{
    p.save();
    p.setOpacity(1);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (auto *button : std::as_const(m_buttons)) {
        if (button->isVisible() && button->isDrawnByHost())
            p.drawPixmap(QPointF(button->pos()), button->look(displayScale));
    }
    p.restore();
}
