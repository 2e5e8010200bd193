/*
 * Turns a notification's user info into a toast's content and works out from that content the
 * second line and the time on screen.
 */
#include "app/studio/StudioToastPayload.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <algorithm>

namespace {
// Requires the stored type to be exactly QString, because toString() would also turn a number into
// text.
std::optional<QString> text(const QVariantMap &info, const QString &key)
{
    const auto found = info.constFind(key);
    if (found == info.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}
} // namespace

std::optional<StudioToastPayload> StudioToastPayload::fromUserInfo(const QVariantMap &userInfo)
{
    const auto title = text(userInfo, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    StudioToastPayload payload;
    const QVariant id = userInfo.value(QStringLiteral("id"));
    // A missing or wrongly typed id is replaced by a random one, so such a request counts as a new
    // toast.
    payload.id = id.typeId() == QMetaType::QUuid ? id.toUuid() : QUuid::createUuid();
    payload.title = *title;
    payload.message = text(userInfo, QStringLiteral("message"));
    payload.symbol = text(userInfo, QStringLiteral("symbol"));
    const QVariant hint = userInfo.value(QStringLiteral("showsUndoHint"));
    payload.showsUndoHint = hint.typeId() == QMetaType::Bool && hint.toBool();
    payload.completionSymbol = text(userInfo, QStringLiteral("completionSymbol"));
    return payload;
}

double StudioToastPayload::displaySeconds() const
{
    // A quarter second a word, as people read: a refusal that says what to do instead is
    // gone before it is read in the 1.8 s a short toast stays.
    const QString words = title + QLatin1Char(' ') + secondLine().value_or(QString());
    const auto count = words.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    // Twelve words give 3.0 s; four words give only 1.0 s, so the floor applies: 1.8 s, or 2.8 s
    // with a completion symbol.
    return std::max(completionSymbol ? 2.8 : 1.8, 0.25 * double(count));
}

std::optional<QString> StudioToastPayload::secondLine() const
{
    if (showsUndoHint)
        return undoHintText();
    return message;
}

QString StudioToastPayload::undoHintText()
{
    return QCoreApplication::translate("StudioToastView", "Press %1 to undo")
        .arg(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
}
