/*
 * A user alert with fixed texts and an identity of its own: the identifier is drawn at
 * construction, so two mismatches in a row count as different alerts although they read the same.
 */
#pragma once

#include "model/core/VXUserAlert.h"

#include <QUuid>

// A template was applied to an artboard of a size it was not made for.
class TemplateFormatMismatch : public VXUserAlert
{
public:
    // Drawn once for each new object; a copy keeps the identifier of its source.
    TemplateFormatMismatch()
        : m_id(QUuid::createUuid())
    {
    }

    [[nodiscard]] const QUuid &uuid() const { return m_id; }
    [[nodiscard]] QString errorDescription() const override
    {
        return QStringLiteral("Choose a template for this artboard size");
    }
    [[nodiscard]] QString failureReason() const override
    {
        return QStringLiteral("This template was authored for a different size. Add an artboard in that format or "
                              "select a matching template.");
    }
    // The same value as uuid(), written as text.
    [[nodiscard]] QString id() const override { return m_id.toString(QUuid::WithoutBraces); }

private:
    QUuid m_id;
};
