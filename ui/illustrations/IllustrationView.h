#pragma once

#include "IllustrationScene.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

// Shows a scene and runs its cycle while the view is on screen and motion is wanted; an
// illustration is decorative, so it takes neither focus nor clicks.
class IllustrationView : public QWidget
{
    Q_OBJECT
public:
    explicit IllustrationView(std::unique_ptr<IllustrationScene> scene, QSize size, QWidget *parent = nullptr);

    [[nodiscard]] IllustrationScene &scene() const { return *m_scene; }
    // Call after changing the scene's fields: a motion switched back on starts its cycle again.
    void sceneChanged();
    [[nodiscard]] bool isRunning() const { return m_frames.isActive(); }

    // The scene as it stands `seconds` into its cycle, for a still or a check.
    [[nodiscard]] QImage render(double seconds, qreal devicePixelRatio = 1) const;

    [[nodiscard]] QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] Illo::Colors colors() const;
    void updateRunning();

    std::unique_ptr<IllustrationScene> m_scene;
    QSize m_size;
    QTimer m_frames;
    QElapsedTimer m_clock;
};
