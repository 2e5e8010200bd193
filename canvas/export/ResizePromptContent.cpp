/*
 * Builds the prompt's wording from a small summary of the resize plan and passes acceptance on to
 * the callback given at construction. Counts choose between singular and plural sentences.
 */
#include "canvas/export/ResizePromptContent.h"

#include <QLocale>

ResizePromptContent::Plan ResizePromptContent::Plan::summarizing(const IPhoneScreenshotResize::Plan &plan)
{
    return { int(plan.states.size()), plan.languageCount, plan.targetPixels, plan.id };
}

ResizePromptContent::ResizePromptContent(Plan plan, bool canResize, std::function<void()> onResize)
    : m_plan(std::move(plan))
    , m_canResize(canResize)
    , m_onResize(std::move(onResize))
{
}

QString ResizePromptContent::title()
{
    return QStringLiteral("Update iPhone screenshots for the App Store?");
}

QString ResizePromptContent::requirement() const
{
    // The user's digits, but never a thousands separator: 1290 must not read 1,290.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral(
        "App Store Connect now requires %1\u00A0×\u00A0%2 iPhone screenshots. Glimmet can update this "
        "project for you.")
        .arg(locale.toString(m_plan.targetPixels.width()), locale.toString(m_plan.targetPixels.height()));
}

QString ResizePromptContent::cardTitle() const
{
    // Only a count of exactly 1 gets the singular; 0 would read "Resize all 0 screenshots".
    if (m_plan.stateCount == 1)
        return QStringLiteral("Resize this screenshot");
    return QStringLiteral("Resize all %1 screenshots").arg(m_plan.stateCount);
}

QString ResizePromptContent::cardSubtitle() const
{
    // A single language is not worth mentioning, so the sentence drops the count instead of saying
    // "Across 1 languages".
    if (m_plan.languageCount == 1)
        return QStringLiteral("Text, images, and devices stay in proportion.");
    return QStringLiteral("Across %1 languages. Text, images, and devices stay in proportion.")
        .arg(m_plan.languageCount);
}

QString ResizePromptContent::note()
{
    return QStringLiteral("You can undo this anytime.");
}

QString ResizePromptContent::declineTitle()
{
    return QStringLiteral("Not now");
}

QString ResizePromptContent::acceptTitle()
{
    return QStringLiteral("Yes");
}

bool ResizePromptContent::accept() const
{
    // False keeps the prompt open, and the callback is not run.
    if (!m_canResize)
        return false;
    // An empty std::function would throw when called; without a callback the prompt still closes.
    if (m_onResize)
        m_onResize();
    return true;
}
