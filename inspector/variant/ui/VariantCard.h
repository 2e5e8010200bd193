#pragma once

#include "inspector/variant/VariantInspectorController.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QColor;
class QPushButton;

// The "Variant" box at the top of a variant's text, background, images and shapes tabs:
// what the variant inherits, "Edit Source" and the link switch. Its texts do not change
// with the switch.
class VariantCard : public QWidget
{
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString message;
        QString switchLabel;
        // The switch's object name: the link it sets ("variant.linkImages").
        QString switchName;
    };

    VariantCard(const Texts &texts, std::function<bool()> isLinked, std::function<void(bool)> setLinked,
        std::function<void()> editSource, QWidget *parent = nullptr);

    // The card of one link: the one selected artboard's flag, or with acrossSelection every
    // selected variant's. "Edit Source" selects the first variant's source.
    // "Edit Source": the accent at 10 % as its fill and 30 % as its outline, in the brand's text colour.
    [[nodiscard]] static QString editSourceStyle(const QColor &accent, const QColor &text);
    [[nodiscard]] static VariantCard *forLink(const Texts &texts, VariantInspectorController &links,
        const std::shared_ptr<VXCanvasViewModel> &viewModel, VariantInspectorController::Link link,
        bool acrossSelection = false);

    void refresh();
    [[nodiscard]] QCheckBox *linkSwitch() const { return m_switch; }

private:
    std::function<bool()> m_isLinked;
    QCheckBox *m_switch;
    QPushButton *m_editSource;
};
