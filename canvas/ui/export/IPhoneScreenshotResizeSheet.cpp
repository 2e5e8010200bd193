/*
 * Builds a fixed-width prompt from the texts of a ResizePromptContent and turns the user's answer
 * into a dialog result. The constructor lays out a header, a body between two dividers and a row
 * of two buttons, reading the texts and the canResize() flag once. Declining goes straight to
 * QDialog::reject(), while accepting goes through resize(), which asks the content to do the work
 * and closes only when that reports success. Return and Enter are routed into the same resize()
 * path by keyPressEvent(), so the keyboard cannot get past a disabled accept button.
 */
#include "canvas/ui/export/IPhoneScreenshotResizeSheet.h"

#include "canvas/ui/export/ExportSheetDivider.h"
#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

IPhoneScreenshotResizeSheet::IPhoneScreenshotResizeSheet(ResizePromptContent content, QWidget *parent)
    : QDialog(parent)
    , m_content(std::move(content))
{
    setObjectName(QStringLiteral("resizePrompt"));
    // Window modality blocks the parent window, so the sheet needs a parent to have something to
    // block.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(ResizePromptContent::title());
    // The same 480 is used at the end of the constructor to work out the height, so both numbers
    // have to change together.
    setFixedWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 20, 16);
    header->setSpacing(16);
    auto *title = new QLabel(ResizePromptContent::title(), this);
    title->setObjectName(QStringLiteral("resizePrompt.title"));
    title->setWordWrap(true);
    QFont titleFont = TextStyles::font(TextStyles::Style::title2, title->font());
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title, 1, Qt::AlignTop);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("resizePrompt.close"));
    close->setIcon(SymbolIcon::secondaryIcon(QStringLiteral("xmark.circle.fill")));
    close->setIconSize(QSize(22, 22));
    close->setFixedSize(28, 28);
    close->setAutoRaise(true);
    close->setAccessibleName(ResizePromptContent::declineTitle());
    close->setToolTip(ResizePromptContent::declineTitle());
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // Top alignment keeps the close button level with the first line when the title wraps.
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    // Each call makes a new holder, since a widget can occupy only one place in a layout. The 20
    // point side margins line the rule up with the header and body.
    const auto divider = [this] {
        auto *holder = new QWidget(this);
        auto *l = new QHBoxLayout(holder);
        l->setContentsMargins(20, 0, 20, 0);
        l->addWidget(new ExportSheetDivider(holder));
        return holder;
    };
    layout->addWidget(divider());

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(16);
    auto *requirement = new QLabel(m_content.requirement(), this);
    requirement->setObjectName(QStringLiteral("resizePrompt.requirement"));
    requirement->setWordWrap(true);
    requirement->setForegroundRole(QPalette::PlaceholderText);
    body->addWidget(requirement);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("resizePrompt.card"));
    // The object name contains a dot, which a style sheet would read as the start of a class
    // selector, so it is escaped. Selecting by name also keeps the background off the labels
    // inside the card.
    card->setStyleSheet(
        QStringLiteral("#resizePrompt\\.card { background: rgba(128,128,128,15); border-radius: 10px; }"));
    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(14);
    auto *phone = new QLabel(card);
    // The highlight colour is baked into the pixmap here, so a later palette change does not
    // recolour it.
    phone->setPixmap(SymbolIcon::icon(QStringLiteral("iphone"), palette().color(QPalette::Highlight)).pixmap(30, 30));
    phone->setAccessibleName(QString());
    cardLayout->addWidget(phone);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *cardTitle = new QLabel(m_content.cardTitle(), card);
    cardTitle->setObjectName(QStringLiteral("resizePrompt.cardTitle"));
    TextStyles::apply(cardTitle, TextStyles::Style::headline);
    texts->addWidget(cardTitle);
    auto *subtitle = new QLabel(m_content.cardSubtitle(), card);
    subtitle->setObjectName(QStringLiteral("resizePrompt.cardSubtitle"));
    subtitle->setWordWrap(true);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(subtitle, TextStyles::Style::subheadline);
    texts->addWidget(subtitle);
    cardLayout->addLayout(texts, 1);
    body->addWidget(card);
    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    auto *undoMark = new QLabel(this);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    undoMark->setPixmap(SymbolIcon::icon(QStringLiteral("arrow.uturn.backward"), secondary).pixmap(14, 14));
    noteRow->addWidget(undoMark);
    auto *note = new QLabel(ResizePromptContent::note(), this);
    note->setObjectName(QStringLiteral("resizePrompt.note"));
    note->setForegroundRole(QPalette::PlaceholderText);
    TextStyles::apply(note, TextStyles::Style::subheadline);
    noteRow->addWidget(note, 1);
    body->addLayout(noteRow);
    layout->addLayout(body);
    layout->addWidget(divider());

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 16, 20, 16);
    buttons->setSpacing(12);
    m_notNow = new QPushButton(ResizePromptContent::declineTitle(), this);
    m_notNow->setObjectName(QStringLiteral("resizePrompt.notNow"));
    m_notNow->setMinimumHeight(32);
    // Push buttons in a dialog are auto-default unless told otherwise. Turning it off keeps focus
    // on this button from taking the default role away from the accept button.
    m_notNow->setAutoDefault(false);
    TextStyles::apply(m_notNow, TextStyles::Style::headline);
    connect(m_notNow, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_notNow, 1);
    m_yes = new QPushButton(ResizePromptContent::acceptTitle(), this);
    m_yes->setObjectName(QStringLiteral("resizePrompt.yes"));
    m_yes->setMinimumHeight(32);
    // Evaluated once: nothing in this class enables or disables the button again while the sheet
    // is open.
    m_yes->setEnabled(m_content.canResize());
    m_yes->setDefault(true);
    InkButtonStyle::apply(m_yes, InkButtonStyle::ControlSize::Large);
    connect(m_yes, &QPushButton::clicked, this, &IPhoneScreenshotResizeSheet::resize);
    buttons->addWidget(m_yes, 1);
    layout->addLayout(buttons);
    // As tall as the texts need at the fixed width; long titles wrap instead of widening.
    setFixedHeight(layout->hasHeightForWidth() ? layout->totalHeightForWidth(480) : sizeHint().height());
}

// Hides the QWidget::resize() overloads for code that holds this type, which is also why the
// connect above can name it without picking an overload.
void IPhoneScreenshotResizeSheet::resize()
{
    // The first accept() is the content's and performs the resize; the second is QDialog's and
    // closes the sheet. When the content returns false the sheet stays open with its buttons
    // unchanged.
    if (m_content.accept())
        accept();
}

void IPhoneScreenshotResizeSheet::keyPressEvent(QKeyEvent *event)
{
    // Return only acts through an enabled "Yes"; Escape is "Not now".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_yes->isEnabled())
            resize();
        // Return is consumed even when nothing was done, so QDialog does not go on to look for a
        // default button to click.
        return;
    }
    QDialog::keyPressEvent(event);
}
