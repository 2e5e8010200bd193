#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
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

    void refresh();
    [[nodiscard]] QCheckBox *linkSwitch() const { return m_switch; }
    [[nodiscard]] QPushButton *editSourceButton() const { return m_editSource; }

private:
    std::function<bool()> m_isLinked;
    QCheckBox *m_switch;
    QPushButton *m_editSource;
};
