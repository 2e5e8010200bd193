#pragma once

#include "model/templates/VXArtboardSnapshot.h"
#include "platform/Observation.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The artboard records found for one installed template document.
struct GlimmetTemplateArtboards {
    VXArtboardSnapshot artboard;
    std::vector<VXArtboardSnapshot> siblings;
    // The template document's image files; absent when it has none.
    std::optional<QString> assetsFolder;
};

// The lookup side of the installed-template loader: the records it discovered,
// by template id. The loader fills it; templates read it when applied.
// Main thread only.
class GlimmetTemplateLoader
{
public:
    // The process-wide loader; empty until installed templates are discovered.
    static GlimmetTemplateLoader &shared();

    // The records of a template id, or none. Registers the read.
    [[nodiscard]] std::optional<GlimmetTemplateArtboards> artboardSnapshots(const QString &templateID) const;

    // Replaces everything recorded (each discovery starts over).
    void setRecords(QHash<QString, GlimmetTemplateArtboards> records);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

private:
    mutable ObservationRegistrar m_registrar;
    QHash<QString, GlimmetTemplateArtboards> m_records;
};
