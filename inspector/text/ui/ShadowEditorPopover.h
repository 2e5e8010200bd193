#pragma once

#include "model/core/VXTextBlock.h"

#include <QFrame>
#include <functional>
#include <optional>

class QButtonGroup;
class QLineEdit;

// The small form of one text shadow: black or white, opacity in per cent, blur and the
// two offsets. It owns no shadow: every change reads the shadow through the caller's
// binding, replaces one field and writes the whole shadow back; the caller makes each
// write one undo step and does the display scaling.
class ShadowEditorPopover : public QFrame
{
    Q_OBJECT

public:
    struct Binding {
        std::function<VXTextShadow()> get;
        std::function<void(const VXTextShadow &)> set;
    };
    enum class Choice { black, white };
    enum class Field { opacity, blur, x, y };

    static constexpr int width = 280;
    static constexpr double maximumBlur = 64;

    ShadowEditorPopover(int shadowIndex, Binding shadow, QWidget *parent = nullptr);
    // A popup next to `anchor`, deleted when it closes.
    static ShadowEditorPopover *open(QWidget *anchor, int shadowIndex, Binding shadow);

    // --- The rules of the form ---

    // White when red, green and blue are all at least 0.99; any other colour shows as black.
    [[nodiscard]] static Choice choiceOf(const Color &color);
    // The choice's grey at the colour's own opacity.
    [[nodiscard]] static Color withChoice(const Color &color, Choice choice);
    // 100 for a colour that cannot be read.
    [[nodiscard]] static double opacityPercent(const Color &color);
    // Held to 0...100; none for a colour that cannot be read.
    [[nodiscard]] static std::optional<Color> withOpacity(const Color &color, double percent);
    [[nodiscard]] static double fieldValue(const VXTextShadow &shadow, Field field);
    // The shadow with one field written as typed (held to the field's range); none when
    // nothing can be written.
    [[nodiscard]] static std::optional<VXTextShadow> written(VXTextShadow shadow, Field field, double value);
    // 1; ×10 with Shift, then ×0.1 with Alt (Option).
    [[nodiscard]] static double step(Qt::KeyboardModifiers modifiers);
    // Up and Right add the step, Down and Left subtract it; other keys give none.
    [[nodiscard]] static std::optional<double> keyDirection(int key);
    // At most one fraction digit, in the user's locale.
    [[nodiscard]] static QString formatted(double value);

    [[nodiscard]] QLineEdit *field(Field field) const;
    // Brings every control in line with the bound shadow.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void write(Field field, double value);

    Binding m_shadow;
    QButtonGroup *m_choice;
    QLineEdit *m_fields[4] {};
};
