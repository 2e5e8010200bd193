#pragma once

#include "backgrounds/DynamicBackgroundDesign.h"
#include "platform/Cancellable.h"

#include <QWidget>
#include <memory>

class DynamicBackgroundBuilderModel;
class QLabel;
class QLineEdit;
class QToolButton;

// One colour of the builder's draft: a picker with alpha, the hex digits, the opacity in
// percent and a reset to the design's colour. Every write goes through the model; the
// hex field follows the model except while the user types in it.
class BuilderColorRow : public QWidget
{
    Q_OBJECT

public:
    BuilderColorRow(std::shared_ptr<DynamicBackgroundBuilderModel> model, DynamicBackgroundDesign::ColorRow row,
        QWidget *parent = nullptr);

    [[nodiscard]] const DynamicBackgroundDesign::ColorRow &row() const { return m_row; }
    [[nodiscard]] QLineEdit *hexField() const { return m_hex; }
    [[nodiscard]] QLineEdit *opacityField() const { return m_opacity; }
    [[nodiscard]] QToolButton *resetButton() const { return m_reset; }
    // What the picker reports when the user chooses a colour.
    void pickColor(const QColor &color);
    void commitHex();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void modelChanged();
    void showOpacity();

    std::shared_ptr<DynamicBackgroundBuilderModel> m_model;
    const DynamicBackgroundDesign::ColorRow m_row;
    QToolButton *m_picker;
    QLineEdit *m_hex;
    QLineEdit *m_opacity;
    QToolButton *m_reset;
    QString m_shownHex;
    Cancellable m_observer;
};
