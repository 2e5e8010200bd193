#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

// A language's flag in a square: the shipped picture "flag-<code>.png" clipped to a
// circle when there is one, else the flag emoji as text.
class FlagImageView : public QWidget
{
    Q_OBJECT
public:
    FlagImageView(QString code, qreal side, QWidget *parent = nullptr);

    [[nodiscard]] const QString &code() const { return m_code; }
    void setCode(const QString &code);
    [[nodiscard]] QSize sizeHint() const override;

    // The shipped picture of the lower-case normalised code, else of its family code;
    // none when neither is there or readable.
    [[nodiscard]] static std::optional<QImage> flagImage(const QString &code);
    // The flag of `code` filling `square`.
    static void paint(QPainter &painter, const QRectF &square, const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_code;
    qreal m_side;
};
