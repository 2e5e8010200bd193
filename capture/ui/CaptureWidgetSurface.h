#pragma once

#include <QWidget>

// The capture panel's card: a rounded fill of radius 16 behind the content, a 1 px border
// drawn above it, and the whole cut to the rounded shape.
class CaptureWidgetSurface : public QWidget
{
public:
    explicit CaptureWidgetSurface(QWidget *parent = nullptr);
    static constexpr double cornerRadius = 16;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    class Border;
    Border *m_border = nullptr;
};
