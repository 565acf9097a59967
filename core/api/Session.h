// The signed-in session: the tokens and the signed-in user.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace vantrop {

class JSONFieldReader;
class JSONFieldWriter;

// The signed-in user.
struct SessionUser {
    QUuid id; // the all-zero UUID when the server sent none
    QString email;
    std::optional<QString> displayName;
    std::optional<bool> hasPassword;
    std::optional<QStringList> providers;

    bool operator==(const SessionUser&) const = default;
};

// Lenient: a missing "id" or "email" keeps its default, a missing or null optional stays absent; a present value
// of the wrong kind (an "id" that is no UUID text, say) fails. Written with "id" in upper-case 8-4-4-4-12 form,
// "email" always and the optional fields only when present.
void decodeFields(const JSONFieldReader& reader, SessionUser& user);
void encodeFields(JSONFieldWriter& writer, const SessionUser& user);

struct Session {
    QString accessToken;
    QString refreshToken;
    SessionUser user;

    bool operator==(const Session&) const = default;

    // Compact JSON text, the form kept in the keychain; std::nullopt for text that is no session.
    static std::optional<Session> decode(const QByteArray& data);
    QByteArray encode() const;
};

// All three keys are required.
void decodeFields(const JSONFieldReader& reader, Session& session);
void encodeFields(JSONFieldWriter& writer, const Session& session);

} // namespace vantrop
