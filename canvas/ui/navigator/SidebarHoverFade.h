#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <functional>

class QVariantAnimation;

// The hover fill of a sidebar list as it comes and goes: the row under the pointer fades
// in and the one it left fades out, ease-in-out over 0.12 s, at once under reduced motion.
class SidebarHoverFade final : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMilliseconds = 120;

    // update repaints the list on every step.
    SidebarHoverFade(std::function<void()> update, QObject *parent = nullptr);

    void setHovered(const QModelIndex &index);
    // No row shows a fill until the pointer moves again, as after the rows were built anew.
    void forget();
    // How far the row's hover fill is in: 0 (none) to 1 (full).
    [[nodiscard]] double amount(const QModelIndex &index) const;
    // The running fade, if any.
    [[nodiscard]] QVariantAnimation *animation() const;

private:
    std::function<void()> m_update;
    QPersistentModelIndex m_current;
    QPersistentModelIndex m_previous;
    // The current row's share; the previous row has what the current one has not.
    double m_progress = 1;
    double m_previousStart = 0;
    QVariantAnimation *m_animation;
};
