// The reply of GET "/me/account".
#pragma once

#include "core/foundation/JSONCodec.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrop {

// Lenient: a missing "email" is empty, a missing "hasPassword" false; a member of the wrong kind fails.
struct AccountInfo {
    QString email;
    std::optional<QString> displayName;
    bool hasPassword = false;
    std::optional<QStringList> providers;

    bool operator==(const AccountInfo&) const = default;
};

inline void decodeFields(const JSONFieldReader& reader, AccountInfo& info)
{
    reader.optional("email", info.email);
    reader.optional("displayName", info.displayName);
    reader.optional("hasPassword", info.hasPassword);
    reader.optional("providers", info.providers);
}

inline void encodeFields(JSONFieldWriter& writer, const AccountInfo& info)
{
    writer.field(QStringLiteral("email"), info.email);
    writer.field(QStringLiteral("displayName"), info.displayName);
    writer.field(QStringLiteral("hasPassword"), info.hasPassword);
    writer.field(QStringLiteral("providers"), info.providers);
}

} // namespace vantrop
