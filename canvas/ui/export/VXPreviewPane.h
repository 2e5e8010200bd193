#pragma once

#include "canvas/export/VXPreviewPaneViewModel.h"
#include "canvas/export/VXPreviewSettings.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QVBoxLayout;
class QLabel;

// The export sheet's thumbnail column: one card per artboard the export will write,
// grouped by size. It asks its model for a pass whenever the settings, the list of
// artboards or the pause change, and stops the pass while paused or hidden.
class VXPreviewPane : public QWidget
{
    Q_OBJECT

public:
    using ArtboardsSource = std::function<VXPreviewPaneViewModel::Artboards()>;
    struct Section {
        QString title;
        QList<VXPreviewPaneViewModel::PreviewItem> items;
    };
    static constexpr int paneWidth = 240;

    VXPreviewPane(std::shared_ptr<VXPreviewPaneViewModel> model, ArtboardsSource artboards, VXPreviewSettings settings,
        ArtboardsSource spanContext, bool paused, std::function<void(std::function<void()>)> onCancelHandle = {},
        QWidget *parent = nullptr);
    ~VXPreviewPane() override;

    [[nodiscard]] const std::shared_ptr<VXPreviewPaneViewModel> &model() const { return m_model; }
    void setSettings(const VXPreviewSettings &settings);
    void setPaused(bool paused);
    // The artboards may have changed: a new pass starts when their ids did.
    void artboardsChanged();

    [[nodiscard]] QString requestKey() const;
    [[nodiscard]] QList<Section> sections() const;
    [[nodiscard]] static bool isLandscapeSection(
        const QString &title, const QList<VXPreviewPaneViewModel::PreviewItem> &items);
    [[nodiscard]] QString overlayText(const VXArtboard &artboard) const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The settings and artboard ids a pass depends on, without the pause.
    [[nodiscard]] QString passKey() const;
    void runKeyedRequest();
    // Starts a pass unless the model already shows a picture for every artboard of this
    // pass key: ending a pause (an export) or coming back on screen then keeps them.
    void renderUnlessCurrent();
    void rebuild();

    std::shared_ptr<VXPreviewPaneViewModel> m_model;
    ArtboardsSource m_artboards;
    VXPreviewSettings m_settings;
    ArtboardsSource m_spanContext;
    bool m_paused = false;
    std::function<void(std::function<void()>)> m_onCancelHandle;
    std::optional<QString> m_lastKey;
    std::optional<QString> m_renderedPassKey;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    // The thumbnails the list shows, by image: a rebuild fades in only new ones.
    QSet<qint64> m_shownImages;
    std::vector<Cancellable> m_observations;
};
