#pragma once

#include "platform/Cancellable.h"

#include <QWidget>
#include <functional>
#include <vector>

class AppStoreMetadataRejectionMemory;
class GMTooltip;
class QLabel;
class QPushButton;

// The warning row under an App Store text with characters App Store Connect will not
// take: hidden control characters and characters it rejected before. It explains them
// in a tooltip and removes them with one button; without any it is hidden.
class AppStoreMetadataTextIssuesBadge : public QWidget
{
    Q_OBJECT

public:
    AppStoreMetadataTextIssuesBadge(AppStoreMetadataRejectionMemory &memory, QWidget *parent = nullptr);

    // The field's text; Remove writes through `onTextChange`.
    void setText(const QString &text);
    std::function<void(const QString &text)> onTextChange;

    [[nodiscard]] static QString issueMessage(const std::vector<char32_t> &hidden, const QStringList &rejected);
    void removeFlaggedCharacters();
    [[nodiscard]] QString title() const;
    [[nodiscard]] QPushButton *removeButton() const { return m_remove; }
    [[nodiscard]] const GMTooltip *tip() const { return m_tip; }

private:
    void refresh();

    AppStoreMetadataRejectionMemory &m_memory;
    QString m_text;
    QLabel *m_label = nullptr;
    QPushButton *m_remove = nullptr;
    GMTooltip *m_tip = nullptr;
    Cancellable m_memoryObservation;
};
