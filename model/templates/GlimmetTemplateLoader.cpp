#include "model/templates/GlimmetTemplateLoader.h"

GlimmetTemplateLoader &GlimmetTemplateLoader::shared()
{
    static GlimmetTemplateLoader loader;
    return loader;
}

std::optional<GlimmetTemplateArtboards> GlimmetTemplateLoader::artboardSnapshots(const QString &templateID) const
{
    m_registrar.access("artboardSnapshots");
    const auto it = m_records.constFind(templateID);
    if (it == m_records.constEnd())
        return std::nullopt;
    return *it;
}

void GlimmetTemplateLoader::setRecords(QHash<QString, GlimmetTemplateArtboards> records)
{
    m_registrar.withMutation("artboardSnapshots", [&] { m_records = std::move(records); });
}
