#pragma once

#include "canvas/chooser/ArtboardChooserState.h"
#include "canvas/chooser/CustomArtboardSize.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>

class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

// The add-artboard sheet: the device list, a family's format page and the custom size
// form. It adds nothing itself; it reports a chosen preset, a custom size or a close
// request, and its creator closes it. Each opening is a new sheet.
class VXArtboardChooser : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        QSet<QString> existingPresetIDs;
        QHash<QString, ArtboardSizePreset> presets;
        std::function<void(const ArtboardSizePreset &)> onAddPreset;
        std::function<void(const CustomArtboardSize &)> onAddCustom;
        std::function<void()> onClose;
    };

    explicit VXArtboardChooser(Inputs inputs, QWidget *parent = nullptr);

    // Every preset of the catalog, keyed by id.
    [[nodiscard]] static QHash<QString, ArtboardSizePreset> catalogPresets();

    [[nodiscard]] const ArtboardChooserState &state() const { return m_state; }
    [[nodiscard]] QWidget *page() const { return m_page; }
    void openFamily(const QString &familyID);
    void openCustomSize();
    void navigateBack();
    void handleExitCommand();
    // Ends the page transition and the hero's animations (grabs and tests).
    void finishAnimations();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage();
    QWidget *makeDeviceList();

    Inputs m_inputs;
    ArtboardChooserState m_state;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_pageHolder = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QWidget *m_page = nullptr;
    QToolButton *m_closeButton = nullptr;
    QVariantAnimation *m_transition = nullptr;
};
