#include "app/studio/StudioToastPayload.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace {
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
    payload.id = id.typeId() == QMetaType::QUuid ? id.toUuid() : QUuid::createUuid();
    payload.title = *title;
    payload.message = text(userInfo, QStringLiteral("message"));
    payload.symbol = text(userInfo, QStringLiteral("symbol"));
    const QVariant hint = userInfo.value(QStringLiteral("showsUndoHint"));
    payload.showsUndoHint = hint.typeId() == QMetaType::Bool && hint.toBool();
    payload.completionSymbol = text(userInfo, QStringLiteral("completionSymbol"));
    return payload;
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
