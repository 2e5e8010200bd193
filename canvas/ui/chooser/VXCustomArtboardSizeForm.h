#pragma once

#include "canvas/chooser/CustomArtboardSize.h"

#include <QWidget>
#include <functional>
#include <optional>

class ArtboardHero;
class QLabel;
class QLineEdit;
class QPushButton;

// The chooser page for a size that follows no preset: two fields of whole pixels from
// 1 to 16384, drawn live in the hero, handed on by "Add Artboard" or Return.
class VXCustomArtboardSizeForm : public QWidget
{
    Q_OBJECT
public:
    VXCustomArtboardSizeForm(
        std::function<void()> onBack, std::function<void(const CustomArtboardSize &)> onAdd, QWidget *parent = nullptr);

    [[nodiscard]] std::optional<CustomArtboardSize> parsedSize() const;
    [[nodiscard]] const CustomArtboardSize &drawnSize() const { return m_drawnSize; }
    [[nodiscard]] ArtboardHero *hero() const { return m_hero; }
    void submit();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void textsChanged();

    std::function<void()> m_onBack;
    std::function<void(const CustomArtboardSize &)> m_onAdd;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_addButton = nullptr;
    ArtboardHero *m_hero = nullptr;
    CustomArtboardSize m_drawnSize { 1920, 1080 };
    std::optional<CustomArtboardSize> m_lastParsed;
};
