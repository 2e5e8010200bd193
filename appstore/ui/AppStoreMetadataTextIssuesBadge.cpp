/*
 * Keeps a copy of a field's text and shows the row while that text holds hidden characters or ones
 * in the rejection memory. A new text and a change of the memory both lead to refresh, which works
 * out the two lists again and sets the title, the tip and the visibility from them. Removing does
 * not touch the badge's own copy: the cleaned text goes out through onTextChange, and the row
 * changes once the owner hands the new text back through setText.
 */
#include "appstore/ui/AppStoreMetadataTextIssuesBadge.h"

#include "appstore/metadata/AppStoreMetadataRejectionMemory.h"
#include "appstore/metadata/AppStoreMetadataText.h"
#include "ui/GMTooltip.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The memory is kept by reference and read on each refresh, so it must outlive the badge.
AppStoreMetadataTextIssuesBadge::AppStoreMetadataTextIssuesBadge(
    AppStoreMetadataRejectionMemory &memory, QWidget *parent)
    : QWidget(parent)
    , m_memory(memory)
    , m_label(new QLabel(this))
    , m_remove(new QPushButton(tr("Remove"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The symbol and the title are one label: the tip answers over either.
    auto *warning = new QWidget(this);
    warning->setObjectName(QStringLiteral("metadata.issues.label"));
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(8);
    auto *icon = new QLabel(warning);
    icon->setObjectName(QStringLiteral("metadata.issues.symbol"));
    icon->setPixmap(
        SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), QColor(255, 149, 0)).pixmap(12, 12));
    warningRow->addWidget(icon);
    // The label was created under the badge in the initialiser list. It moves under the widget
    // that carries the tip, so that hovering the title counts as hovering that widget.
    m_label->setParent(warning);
    m_label->setObjectName(QStringLiteral("metadata.issues.title"));
    m_label->setStyleSheet(QStringLiteral("color: rgb(255,149,0);"));
    const QFont caption = TextStyles::font(TextStyles::Style::caption, m_label->font());
    m_label->setFont(caption);
    warningRow->addWidget(m_label);
    row->addWidget(warning);
    GMTooltip::Config tip;
    tip.title = tr("App Store Connect Will Reject This");
    tip.icon = QStringLiteral("exclamationmark.triangle.fill");
    m_tip = GMTooltip::attach(warning, tip);
    m_remove->setObjectName(QStringLiteral("metadata.issues.remove"));
    // The link style: the link colour, no bezel.
    m_remove->setFlat(true);
    m_remove->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px 2px; color: palette(link); }"));
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setFont(caption);
    m_remove->setAccessibleName(tr("Remove rejected characters"));
    RichTipModifier::attach(m_remove, RichTipContent { tr("Delete the flagged characters from this field.") });
    connect(m_remove, &QPushButton::clicked, this, &AppStoreMetadataTextIssuesBadge::removeFlaggedCharacters);
    row->addWidget(m_remove);
    row->addStretch();
    // A character remembered by a publish shows the badge without an edit.
    m_memoryObservation
        = memory.registrar().observe({ "characters" }, [this](ObservationKey, ObservationRegistrar::Phase phase) {
              // Just the phase after the write matters here. The zero timer moves the refresh to a
              // later turn of the event loop, outside the write being reported, and since the
              // badge is its context the call is dropped if the badge is deleted first.
              if (phase == ObservationRegistrar::Phase::DidSet)
                  QTimer::singleShot(0, this, &AppStoreMetadataTextIssuesBadge::refresh);
          });
    refresh();
}

void AppStoreMetadataTextIssuesBadge::setText(const QString &text)
{
    m_text = text;
    refresh();
}

// Works from the text and the memory, not from the label, with the same precedence as refresh:
// rejected characters win over hidden ones when both are present. The result is empty when there
// is nothing to report.
QString AppStoreMetadataTextIssuesBadge::title() const
{
    if (!AppStoreMetadataText::rejectedCharacters(m_text, m_memory.characters()).isEmpty())
        return tr("Contains rejected characters");
    if (!AppStoreMetadataText::hiddenCharacters(m_text).empty())
        return tr("Contains hidden characters");
    return {};
}

// Depends on its arguments alone. With one rejected and one hidden character the message has three
// sentences, with just one kind it has two. The closing sentence is added even for two empty
// lists, a case refresh leaves before it gets here.
QString AppStoreMetadataTextIssuesBadge::issueMessage(const std::vector<char32_t> &hidden, const QStringList &rejected)
{
    QStringList sentences;
    if (!rejected.isEmpty())
        sentences << tr("App Store Connect refused %1 in an earlier publish.")
                         .arg(AppStoreMetadataText::describeCharacters(rejected));
    if (!hidden.empty()) {
        QStringList described;
        for (const char32_t scalar : hidden)
            described << AppStoreMetadataText::describe(scalar);
        sentences << tr("Hidden control characters (%1) are never accepted. They usually arrive by pasting.")
                         .arg(described.join(QStringLiteral(", ")));
    }
    sentences << tr("Click Remove to delete them. Everything else, including symbols and emoji, is sent as is and "
                    "checked by Apple.");
    return sentences.join(QLatin1Char(' '));
}

void AppStoreMetadataTextIssuesBadge::refresh()
{
    const auto hidden = AppStoreMetadataText::hiddenCharacters(m_text);
    const QStringList rejected = AppStoreMetadataText::rejectedCharacters(m_text, m_memory.characters());
    if (hidden.empty() && rejected.isEmpty()) {
        hide();
        return;
    }
    m_label->setText(rejected.isEmpty() ? tr("Contains hidden characters") : tr("Contains rejected characters"));
    m_tip->setMessage(issueMessage(hidden, rejected));
    show();
}

// Hidden characters go first and the rejected ones are looked up in what remains, so the second
// pass deals with characters that are still there. Without a callback the cleaned text is dropped.
void AppStoreMetadataTextIssuesBadge::removeFlaggedCharacters()
{
    QString cleaned = AppStoreMetadataText::removingHiddenCharacters(m_text);
    const QStringList found = AppStoreMetadataText::rejectedCharacters(cleaned, m_memory.characters());
    if (!found.isEmpty())
        cleaned = AppStoreMetadataText::removingRejectedCharacters(cleaned, QSet<QString>(found.begin(), found.end()));
    if (onTextChange)
        onTextChange(cleaned);
}
