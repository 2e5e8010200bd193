#pragma once

class QDialog;
class QHBoxLayout;
class QLabel;
class QString;

// The title row the export and preview sheets share: a large title, and a round close
// button that rejects the sheet.
struct SheetHeader {
    QHBoxLayout *layout = nullptr;
    QLabel *title = nullptr;

    static SheetHeader make(QDialog *sheet, const QString &title, const QString &closeObjectName, bool closeTakesFocus);
};
