/*
 * Keeps the page, the family and the direction of travel consistent by setting them together in
 * each navigation step, while the remembered presets live in a separate hash that navigation
 * leaves alone.
 */
#include "canvas/chooser/ArtboardChooserState.h"

QString ArtboardChooserState::pageKey() const
{
    switch (m_page) {
    case Page::devices:
        return QStringLiteral("devices");
    case Page::custom:
        return QStringLiteral("custom");
    case Page::format:
        break;
    }
    // The format page uses the family's id, so two families give two different keys.
    return m_familyID;
}

void ArtboardChooserState::openFamily(const QString &familyID)
{
    m_movingForward = true;
    m_page = Page::format;
    m_familyID = familyID;
}

void ArtboardChooserState::openCustomSize()
{
    m_movingForward = true;
    m_page = Page::custom;
    m_familyID.clear();
}

void ArtboardChooserState::navigateBack()
{
    m_movingForward = false;
    m_page = Page::devices;
    m_familyID.clear();
}

bool ArtboardChooserState::handleExitCommand()
{
    if (m_page == Page::devices)
        return true;
    navigateBack();
    return false;
}

QString ArtboardChooserState::selectedPresetID(const ArtboardChooserFamily &family) const
{
    const auto found = m_selectedPresetIDs.constFind(family.id);
    if (found != m_selectedPresetIDs.constEnd())
        return *found;
    // No choice is remembered yet; a family without presets yields an empty string.
    return family.allPresetIDs().value(0);
}

void ArtboardChooserState::setSelectedPresetID(const QString &familyID, const QString &presetID)
{
    // Replaces an earlier choice for the same family.
    m_selectedPresetIDs.insert(familyID, presetID);
}
