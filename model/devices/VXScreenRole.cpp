/*
 * Converts screen roles to text and back. Parsing and hashing both go through toString(), so a new
 * role needs a case there and an entry in allScreenRoles(), or screenRoleFromString() will not
 * find it.
 */
#include "model/devices/VXScreenRole.h"

#include <QHash>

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
