#include "model/devices/VXScreenRole.h"

#include "model/core/JsonDecodingError.h"

#include <QHash>
#include <nlohmann/json.hpp>

QString toString(VXScreenRole role)
{
    switch (role) {
    case VXScreenRole::primary:
        return QStringLiteral("primary");
    case VXScreenRole::cover:
        return QStringLiteral("cover");
    }
    return {};
}

std::optional<VXScreenRole> screenRoleFromString(QStringView text)
{
    for (VXScreenRole role : allScreenRoles()) {
        if (text == toString(role))
            return role;
    }
    return std::nullopt;
}

const std::array<VXScreenRole, 2> &allScreenRoles()
{
    static constexpr std::array<VXScreenRole, 2> roles { VXScreenRole::primary, VXScreenRole::cover };
    return roles;
}

size_t qHash(VXScreenRole role, size_t seed)
{
    return qHash(toString(role), seed);
}

void to_json(nlohmann::json &json, VXScreenRole role)
{
    json = toString(role).toStdString();
}

void from_json(const nlohmann::json &json, VXScreenRole &role)
{
    if (!json.is_string())
        throw JsonDecodingError(
            JsonDecodingError::Kind::typeMismatch, {}, "Expected to decode String for VXScreenRole");
    const auto text = json.get<std::string>();
    const auto parsed = screenRoleFromString(QString::fromStdString(text));
    if (!parsed)
        throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, {},
            "Cannot initialize VXScreenRole from invalid String value " + text);
    role = *parsed;
}
