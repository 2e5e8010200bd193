/*
 * Holds one refusal reason, set at construction, from which the VXUserAlert overrides derive the
 * title, the explanation and the id.
 */
#pragma once

#include "model/core/VXUserAlert.h"

// Why an edit of a localization variant was refused.
class VariantArtboardError : public VXUserAlert
{
public:
    enum class Reason { cannotDeleteVariant, cannotRenameVariant };

    explicit VariantArtboardError(Reason reason)
        : m_reason(reason)
    {
    }
    [[nodiscard]] Reason reason() const { return m_reason; }

    [[nodiscard]] QString errorDescription() const override;
    [[nodiscard]] QString failureReason() const override;
    [[nodiscard]] QString id() const override;

private:
    Reason m_reason;
};
