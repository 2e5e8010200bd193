#pragma once

#include <QImage>
#include <QPushButton>

// One pose of the pose grid: its picture over its title, the title on up to two lines with
// the room of both kept, so that every tile of a row is as tall and no title is cut.
class DevicePoseTile final : public QPushButton
{
    Q_OBJECT

public:
    DevicePoseTile(const QString &title, QImage picture, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The title as drawn: wrapped at word breaks, and elided only past its second line.
    [[nodiscard]] QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QRect titleRect() const;

    QImage m_picture;
};
