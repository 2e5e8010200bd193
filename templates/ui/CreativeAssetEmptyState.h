#pragma once

#include "model/catalogs/AssetPurpose.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The prompt that offers one kind of optional App Store artwork: "Create Blank" and
// "Cancel" only call their actions, the host adds the artwork and closes the prompt.
class CreativeAssetEmptyState final : public QWidget
{
    Q_OBJECT

public:
    CreativeAssetEmptyState(std::function<void()> onBlank, std::function<void()> onCancel, QWidget *parent = nullptr);

    void setPurpose(AssetPurpose purpose);
    [[nodiscard]] AssetPurpose purpose() const { return m_purpose; }

    // "Add " and the purpose's name.
    [[nodiscard]] static QString title(AssetPurpose purpose);
    [[nodiscard]] static QString symbolName(AssetPurpose purpose);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshSymbol();

    AssetPurpose m_purpose = AssetPurpose::header;
    QLabel *m_symbol;
    QLabel *m_title;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_createBlank = nullptr;
};
