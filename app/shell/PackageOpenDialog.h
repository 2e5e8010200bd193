#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

// The Open chooser for Glimmet projects. A project is a folder whose name ends in
// ".glimmet", but to the user it is one document: double-clicking it, or choosing it
// and pressing Open, opens it; the chooser never walks into it and never lists its insides.
class PackageOpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit PackageOpenDialog(QWidget *parent = nullptr, const QString &directory = QString());

    // The project chosen once the dialog has been accepted.
    [[nodiscard]] std::optional<QString> chosenProject() const;
    // A ".glimmet" folder (in any letter case).
    [[nodiscard]] static bool isProjectFolder(const QString &path);

public Q_SLOTS:
    void accept() override;

private:
    // A project reached by entering it: chosen at once, so its insides are never shown.
    void handleEntered(const QString &directory);

    std::optional<QString> m_chosen;
};
