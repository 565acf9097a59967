#include "core/api/Session.h"

#include "core/foundation/JSONCodec.h"
#include "core/foundation/JSONParser.h"

namespace vantrop {

void decodeFields(const JSONFieldReader& reader, SessionUser& user)
{
    reader.optional("id", user.id);
    reader.optional("email", user.email);
    reader.optional("displayName", user.displayName);
    reader.optional("hasPassword", user.hasPassword);
    reader.optional("providers", user.providers);
}

void encodeFields(JSONFieldWriter& writer, const SessionUser& user)
{
    writer.field(QStringLiteral("id"), user.id.toString(QUuid::WithoutBraces).toUpper());
    writer.field(QStringLiteral("email"), user.email);
    writer.field(QStringLiteral("displayName"), user.displayName);
    writer.field(QStringLiteral("hasPassword"), user.hasPassword);
    writer.field(QStringLiteral("providers"), user.providers);
}

void decodeFields(const JSONFieldReader& reader, Session& session)
{
    reader.required("accessToken", session.accessToken);
    reader.required("refreshToken", session.refreshToken);
    reader.required("user", session.user);
}

void encodeFields(JSONFieldWriter& writer, const Session& session)
{
    writer.field(QStringLiteral("accessToken"), session.accessToken);
    writer.field(QStringLiteral("refreshToken"), session.refreshToken);
    writer.field(QStringLiteral("user"), session.user);
}

std::optional<Session> Session::decode(const QByteArray& data)
{
    try {
        return decodeJSON<Session>(JSONParser::parse(data));
    } catch (const JSONParseError&) {
    } catch (const JSONDecodeError&) {
    }
    return std::nullopt;
}

QByteArray Session::encode() const
{
    return encodeJSON(*this).data();
}

} // namespace vantrop
