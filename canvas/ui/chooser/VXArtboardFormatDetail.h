#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"
#include "canvas/chooser/ArtboardFormatChoice.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class ArtboardHero;
class ArtboardSizeRow;
class QButtonGroup;
class QLabel;
class QPushButton;
class QToolButton;

// The chooser page of one device family: its sizes (required ones first), the orientation
// picker, the hero and "Add Artboard". The selected preset id lives in the sheet and is
// read and written through the two selection callbacks.
class VXArtboardFormatDetail : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        const ArtboardChooserFamily *family = nullptr;
        const QHash<QString, ArtboardSizePreset> *presets = nullptr;
        QSet<QString> existingPresetIDs;
        std::function<QString()> selectedPresetID;
        std::function<void(const QString &)> setSelectedPresetID;
        std::function<void()> onBack;
        std::function<void(const ArtboardSizePreset &)> onAdd;
    };

    explicit VXArtboardFormatDetail(Inputs inputs, QWidget *parent = nullptr);

    [[nodiscard]] ArtboardFormatChoice choice() const;
    [[nodiscard]] QString focusedSizeID() const;
    // The keys of the page: arrows and Return. False: the key passes on.
    bool handleKey(int key);
    [[nodiscard]] ArtboardHero *hero() const { return m_hero; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void select(const QString &presetID);
    void addSelected();
    void refresh(bool animated);

    Inputs m_inputs;
    ArtboardHero *m_hero = nullptr;
    QList<std::pair<const ArtboardChooserSize *, ArtboardSizeRow *>> m_rows;
    QWidget *m_orientation = nullptr;
    QPushButton *m_portrait = nullptr;
    QPushButton *m_landscape = nullptr;
    QPushButton *m_addButton = nullptr;
};
