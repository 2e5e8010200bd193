/*
 * Builds a centred column of symbol, title, explanation and two buttons, and forwards the buttons
 * to the callbacks given at construction. setPurpose() fills the symbol and the title, and the
 * constructor ends with a call to it, so both have content from the start. Return and Escape click
 * the same buttons, so keyboard and mouse take one path.
 */
#include "templates/ui/CreativeAssetEmptyState.h"

#include "ui/InkButtonStyle.h"
#include "ui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CreativeAssetEmptyState::CreativeAssetEmptyState(
    std::function<void()> onBlank, std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this))
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("studio.creativeEmptyState"));
    // The prompt needs the focus itself for keyPressEvent() to see keys when no button has it.
    setFocusPolicy(Qt::StrongFocus);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(20);
    // This stretch and the one at the end share the spare height and centre the column vertically.
    stack->addStretch();

    m_symbol->setObjectName(QStringLiteral("studio.creativeEmptyState.symbol"));
    m_symbol->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_symbol, 0, Qt::AlignHCenter);

    m_title->setObjectName(QStringLiteral("studio.creativeEmptyState.title"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(26);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    stack->addWidget(m_title, 0, Qt::AlignHCenter);

    auto *explanation = new QLabel(tr("Create optional artwork for your App Store product page."), this);
    explanation->setObjectName(QStringLiteral("studio.creativeEmptyState.explanation"));
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    explanation->setMaximumWidth(410);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    // Centred by stretches rather than an alignment: an aligned item is measured at the
    // column's width and laid out narrower, which cut the wrapped line in half.
    auto *explanationRow = new QHBoxLayout;
    explanationRow->addStretch(1);
    // The factor of 100 against 1 and 1 gives the text nearly the whole row until it reaches its
    // maximum. In a row 610 wide it stops at 410 and leaves about 100 to each side.
    explanationRow->addWidget(explanation, 100);
    explanationRow->addStretch(1);
    stack->addLayout(explanationRow);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = m_cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("studio.creativeEmptyState.cancel"));
    auto *createBlank = m_createBlank = new QPushButton(tr("Create Blank"), this);
    createBlank->setObjectName(QStringLiteral("studio.creativeEmptyState.createBlank"));
    // Applied before the button's size hint is read for the height of Cancel.
    InkButtonStyle::apply(createBlank, InkButtonStyle::ControlSize::Large);
    createBlank->setDefault(true);
    // Both buttons are of the large size: the bordered one as tall as the ink one.
    cancel->setMinimumHeight(createBlank->sizeHint().height());
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(createBlank);
    buttons->addStretch();
    stack->addLayout(buttons);
    stack->addStretch();

    // Calling an empty std::function throws, so an action left out has to be checked for; its
    // button then does nothing.
    connect(createBlank, &QPushButton::clicked, this, [onBlank = std::move(onBlank)] {
        if (onBlank)
            onBlank();
    });
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    // Needs m_symbol and m_title in place. Until the host chooses another purpose, the prompt
    // reads "Add Header".
    setPurpose(m_purpose);
}

// AssetPurpose::searchResults gives "Add Search Results". The name goes in through %1, so a
// translation can put it where its word order wants it.
QString CreativeAssetEmptyState::title(AssetPurpose purpose)
{
    QString name;
    switch (purpose.value()) {
    case AssetPurpose::header:
        name = tr("Header");
        break;
    case AssetPurpose::searchResults:
        name = tr("Search Results");
        break;
    case AssetPurpose::universal:
        name = tr("Shared Header & Search Results");
        break;
    case AssetPurpose::screenshot:
        name = tr("Screenshot");
        break;
    }
    return tr("Add %1").arg(name);
}

// Only the header has a symbol of its own; the other purposes share one.
QString CreativeAssetEmptyState::symbolName(AssetPurpose purpose)
{
    return purpose == AssetPurpose::header ? QStringLiteral("rectangle.topthird.inset.filled")
                                           : QStringLiteral("rectangle.on.rectangle");
}

void CreativeAssetEmptyState::setPurpose(AssetPurpose purpose)
{
    // Stored first, because refreshSymbol() reads the member and not the argument.
    m_purpose = purpose;
    m_title->setText(title(purpose));
    refreshSymbol();
}

// The colour becomes part of the pixmap, so this has to run again whenever the purpose or the
// palette changes.
void CreativeAssetEmptyState::refreshSymbol()
{
    m_symbol->setPixmap(
        SymbolIcon::icon(symbolName(m_purpose), palette().color(QPalette::PlaceholderText)).pixmap(42, 42));
}

void CreativeAssetEmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol is drawn once in the secondary colour; a new theme draws it again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        refreshSymbol();
}

void CreativeAssetEmptyState::keyPressEvent(QKeyEvent *event)
{
    // A default button answers Return only inside a dialog, so the prompt takes the keys
    // its children leave.
    switch (event->key()) {
    // Key_Return is the main key and Key_Enter the one on the keypad.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits the same signal as the mouse does and has no effect on a disabled button.
        m_createBlank->click();
        return;
    case Qt::Key_Escape:
        m_cancel->click();
        return;
    default:
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}
