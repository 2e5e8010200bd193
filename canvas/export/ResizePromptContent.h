#pragma once

#include "model/templates/IPhoneScreenshotResize.h"

#include <QSize>
#include <QString>
#include <QUuid>
#include <functional>

// What the iPhone screenshot resize prompt says about one resize plan, and what its
// buttons do. The plan itself is made and applied by the templates area; the prompt
// reads only its counts and the required pixel size.
class ResizePromptContent
{
public:
    struct Plan {
        int stateCount = 0;
        int languageCount = 0;
        QSize targetPixels;
        QUuid id;

        // What the prompt shows of a full resize plan.
        [[nodiscard]] static Plan summarizing(const IPhoneScreenshotResize::Plan &plan);
    };

    ResizePromptContent(Plan plan, bool canResize, std::function<void()> onResize);

    [[nodiscard]] const Plan &plan() const { return m_plan; }
    [[nodiscard]] bool canResize() const { return m_canResize; }

    [[nodiscard]] static QString title();
    [[nodiscard]] QString requirement() const;
    [[nodiscard]] QString cardTitle() const;
    [[nodiscard]] QString cardSubtitle() const;
    [[nodiscard]] static QString note();
    [[nodiscard]] static QString declineTitle();
    [[nodiscard]] static QString acceptTitle();

    // "Yes": runs the resize when it may, then the prompt closes (the caller closes it).
    // Answers whether the prompt should close.
    bool accept() const;

private:
    Plan m_plan;
    bool m_canResize = false;
    std::function<void()> m_onResize;
};
