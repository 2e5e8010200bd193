#pragma once

#include "canvas/export/ResizePromptContent.h"

#include <QDialog>

class QPushButton;

// The prompt that offers to bring a project's iPhone screenshots to the size App Store
// Connect requires: "Yes" runs the resize and closes, "Not now" and the close button
// only close. It cannot be dismissed any other way.
class IPhoneScreenshotResizeSheet : public QDialog
{
    Q_OBJECT

public:
    explicit IPhoneScreenshotResizeSheet(ResizePromptContent content, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *acceptButton() const { return m_yes; }
    [[nodiscard]] QPushButton *declineButton() const { return m_notNow; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resize();

    ResizePromptContent m_content;
    QPushButton *m_yes = nullptr;
    QPushButton *m_notNow = nullptr;
};
