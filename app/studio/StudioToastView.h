#pragma once

#include "app/studio/StudioToastPayload.h"

#include <QFrame>

class QLabel;

// One toast: the title over the undo hint or the message, on a rounded card. It never
// takes clicks or hovers.
class StudioToastView : public QFrame
{
    Q_OBJECT

public:
    explicit StudioToastView(QWidget *parent = nullptr);

    void setPayload(const StudioToastPayload &payload);
    [[nodiscard]] QString titleText() const;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_secondLine = nullptr;
};
