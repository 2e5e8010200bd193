#pragma once

#include "ui/RichTipContent.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class GMPopover;
class QToolButton;

// A control followed by a small info glyph that explains it. A plain tip shows as a
// rich hover tip on the glyph; a sticky one, or one with a learn-more address, opens a
// popover as soon as the pointer reaches the glyph, which stays until it is closed.
class GMInfoTooltip : public QWidget
{
    Q_OBJECT
public:
    struct Config {
        RichTipContent tip {};
        Qt::Edge preferredEdge = Qt::TopEdge;
        bool sticky = false;
        std::optional<QString> learnMoreText {};
        std::optional<QUrl> learnMoreURL {};
    };

    static constexpr int popoverWidth = 360;

    // Takes `content` into this container, in front of the glyph.
    GMInfoTooltip(QWidget *content, const Config &config, QWidget *parent = nullptr);

    [[nodiscard]] bool usesPopover() const;
    // A tip whose text follows what it explains; the popover shows the new message.
    void setMessage(const QString &message);
    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    // The glyph button of the popover form; null in the plain form.
    [[nodiscard]] QToolButton *infoButton() const { return m_infoButton; }
    [[nodiscard]] GMPopover *popover() const { return m_popover; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPopover();

    Config m_config;
    QToolButton *m_infoButton = nullptr;
    GMPopover *m_popover = nullptr;
    bool m_isPresented = false;
};
