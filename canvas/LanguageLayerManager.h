#pragma once

#include "platform/Observation.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// The window's language layers, as the canvas reads them: which language layer the
// canvas shows. The translation area builds the layers themselves on top of this.
class LanguageLayerManager
{
public:
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    // The language shown; absent while the source language is shown.
    [[nodiscard]] const std::optional<QString> &activeLanguage() const;
    void setActiveLanguage(std::optional<QString> language);

    // The document's languages: the distinct codes of its language variants, ascending.
    [[nodiscard]] static QStringList languageCodes(const std::vector<std::shared_ptr<VXArtboard>> &artboards);

private:
    std::optional<QString> m_activeLanguage;
    mutable ObservationRegistrar m_registrar;
};
