#pragma once

#include "canvas/chooser/ArtboardChooserFamily.h"

#include <QHash>
#include <QString>

// The chooser sheet's navigation and its remembered size per family, for one opening.
class ArtboardChooserState
{
public:
    enum class Page { devices, format, custom };

    [[nodiscard]] Page page() const { return m_page; }
    // The family of the format page; empty on the other pages.
    [[nodiscard]] const QString &familyID() const { return m_familyID; }
    // "devices", "custom" or the family's id.
    [[nodiscard]] QString pageKey() const;
    [[nodiscard]] bool isMovingForward() const { return m_movingForward; }

    void openFamily(const QString &familyID);
    void openCustomSize();
    void navigateBack();
    // Escape: true when the sheet is to close (on the device list); else goes back.
    [[nodiscard]] bool handleExitCommand();

    // The size last chosen on the family's page, else the family's first preset.
    [[nodiscard]] QString selectedPresetID(const ArtboardChooserFamily &family) const;
    void setSelectedPresetID(const QString &familyID, const QString &presetID);

    static constexpr QChar customShortcut = QLatin1Char('9');

private:
    Page m_page = Page::devices;
    QString m_familyID;
    bool m_movingForward = true;
    QHash<QString, QString> m_selectedPresetIDs;
};
