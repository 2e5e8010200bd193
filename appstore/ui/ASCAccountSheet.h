#pragma once

#include "appstore/ASCAccountSheetModel.h"

#include <QDialog>
#include <functional>
#include <memory>

class ButtonBusyIndicator;
class QLabel;
class QLineEdit;
class QPushButton;
class SymbolLabel;

// The sheet in which an App Store Connect API-key account is added or edited; it stores
// nothing until the credentials have passed App Store Connect's check.
class ASCAccountSheet : public QDialog
{
    Q_OBJECT
public:
    // Asks for a ".p8" file; an empty answer is a cancel.
    using KeyFileChooser = std::function<QString(QWidget *parent)>;

    ASCAccountSheet(
        std::unique_ptr<ASCAccountSheetModel> model, KeyFileChooser chooseKeyFile, QWidget *parent = nullptr);

    [[nodiscard]] ASCAccountSheetModel &model() const { return *m_model; }
    // The widest the key's file name is shown before it is cut in the middle.
    static constexpr int keyStatusWidth = 180;
    void importKeyFile();
    void save();

private:
    void refresh();

    std::unique_ptr<ASCAccountSheetModel> m_model;
    KeyFileChooser m_chooseKeyFile;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_issuer = nullptr;
    QLineEdit *m_keyID = nullptr;
    QLabel *m_keyStatus = nullptr;
    QLabel *m_keyImported = nullptr;
    SymbolLabel *m_note = nullptr;
    QPushButton *m_save = nullptr;
    ButtonBusyIndicator *m_saveBusy = nullptr;
};
