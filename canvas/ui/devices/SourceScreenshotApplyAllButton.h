#pragma once

#include "model/devices/VXScreenRole.h"
#include "platform/Cancellable.h"

#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>

class QPushButton;
class RichTipModifier;
class UndoCoordinator;
class VXCanvasViewModel;

// The device inspector's "Apply to All Localizations": copies a base device's screenshot
// of one display onto its counterpart in every language variant, overwriting the
// variants' own screenshots, as one undo step. Hidden where there is nothing to copy to;
// disabled while the base has no screenshot or every variant already shows it.
class SourceScreenshotApplyAllButton : public QWidget
{
    Q_OBJECT

public:
    static inline const QString actionName = QStringLiteral("Apply Screenshot to Localizations");

    SourceScreenshotApplyAllButton(std::shared_ptr<VXCanvasViewModel> viewModel, std::shared_ptr<UndoCoordinator> undo,
        QUuid artboardID, QUuid modelID, VXScreenRole role, QWidget *parent = nullptr);

    // The base device's screenshot of the display, if any.
    [[nodiscard]] std::optional<QUrl> sourceScreenURL() const;
    // Copies the screenshot onto the outdated variants and announces how many changed.
    void applyToAllLocalizations();
    // Re-reads the document: whether the button shows and is enabled.
    void refresh();

    // Some language variant can receive the screenshot: the button shows.
    [[nodiscard]] bool isOffered() const { return m_offered; }
    [[nodiscard]] QPushButton *button() const { return m_button; }

private:
    std::shared_ptr<VXCanvasViewModel> m_viewModel;
    std::shared_ptr<UndoCoordinator> m_undo;
    QUuid m_artboardID;
    QUuid m_modelID;
    VXScreenRole m_role;
    QPushButton *m_button = nullptr;
    RichTipModifier *m_tip = nullptr;
    Cancellable m_watch;
    bool m_offered = false;
};
