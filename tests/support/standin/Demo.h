// The stand-in's table of API routes, its tokens and the deterministic demo answers behind every route.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <chrono>
#include <optional>
#include <vector>

namespace vantrop::standin {

// One request below "/api/v1".
struct ApiRequest {
    QByteArray method;             // "GET", "POST", ...
    QString path;                  // without "/api/v1" and without the query, still percent-encoded
    QUrlQuery query;               // the query, decoded on read
    std::optional<QString> bearer; // the token of "Authorization: Bearer ..."
    std::optional<JSONValue> json; // the body when it is JSON
    QStringList segments;          // the path's segments, percent-decoded

    // The body member as text, or "" when absent or not text.
    QString text(const char* member) const;
};

// One answer: an envelope (JSON) or raw bytes.
struct ApiReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";

    // {"isSuccess": true, "message", "code": null, "data"}.
    static ApiReply success(const JSONValue& data, const std::optional<QString>& message = std::nullopt);
    // {"isSuccess": false, "message", "code", "data"}; an absent code or message is null.
    static ApiReply failure(int status, const std::optional<QString>& code, const std::optional<QString>& message,
                            const JSONValue& data = nullptr);
    static ApiReply bytes(QByteArray body, QByteArray contentType);
};

// Who may call a route: anyone, anyone but with a valid token when one is sent, or only with a valid token.
enum class Access { open, optional, signedIn };

class Demo;

// One row of the route table. The pattern is matched segment by segment: "*" matches any one segment, "**" (last
// only) the rest of the path, one segment or more.
struct Route {
    const char* method;
    const char* pattern;
    Access access;
    ApiReply (Demo::*answer)(const ApiRequest&, const QString& caller);
};

// Tokens and demo state, kept in memory; the library's entries also in a file when one is given. Tokens carry what
// they need, so a session issued by an earlier run of the stand-in stays usable: access tokens expire after the
// lifetime (or when expireAccessTokens is called), refresh tokens rotate on renewal and end on logout.
class Demo {
public:
    // `libraryFile`: where the entries of every account are kept across runs (read now, written on each change).
    explicit Demo(std::chrono::milliseconds tokenLifetime, std::optional<QString> libraryFile = std::nullopt);

    // The route for a method and path below "/api/v1", or none.
    static const Route* find(const QByteArray& method, const QStringList& segments);
    static bool matches(const char* pattern, const QStringList& segments);
    static const std::vector<Route>& routes();

    // The e-mail address of a valid access token; none for an unknown, malformed or expired one.
    std::optional<QString> accessTokenOwner(const QString& token) const;
    // Every access token issued so far answers 401 from now on.
    void expireAccessTokens();

    // The demo answer of a route; `caller` is the e-mail of a valid access token or "".
    ApiReply answer(const Route& route, const ApiRequest& request, const QString& caller);

    static inline const QString registrationCodeHint =
        QStringLiteral("Stand-in: no e-mail is sent; any 6-digit code works, for example 123456.");

private:
    // ---- account ----
    ApiReply sendCode(const ApiRequest& request, const QString& caller);
    ApiReply registerAccount(const ApiRequest& request, const QString& caller);
    ApiReply login(const ApiRequest& request, const QString& caller);
    ApiReply resetPassword(const ApiRequest& request, const QString& caller);
    ApiReply external(const ApiRequest& request, const QString& caller);
    ApiReply googleDesktopToken(const ApiRequest& request, const QString& caller);
    ApiReply refresh(const ApiRequest& request, const QString& caller);
    ApiReply logout(const ApiRequest& request, const QString& caller);
    ApiReply account(const ApiRequest& request, const QString& caller);
    ApiReply deleteCode(const ApiRequest& request, const QString& caller);
    ApiReply deleteAccount(const ApiRequest& request, const QString& caller);
    ApiReply languages(const ApiRequest& request, const QString& caller);
    // ---- library and sync ----
    ApiReply preferences(const ApiRequest& request, const QString& caller);
    ApiReply putPreferences(const ApiRequest& request, const QString& caller);
    ApiReply categories(const ApiRequest& request, const QString& caller);
    ApiReply suggestCategories(const ApiRequest& request, const QString& caller);
    ApiReply saveEntry(const ApiRequest& request, const QString& caller);
    ApiReply setEntryCategories(const ApiRequest& request, const QString& caller);
    ApiReply linkEntries(const ApiRequest& request, const QString& caller);
    ApiReply listen(const ApiRequest& request, const QString& caller);
    ApiReply lookup(const ApiRequest& request, const QString& caller);
    ApiReply lookupBatch(const ApiRequest& request, const QString& caller);
    ApiReply syncPush(const ApiRequest& request, const QString& caller);
    // ---- language services ----
    ApiReply translate(const ApiRequest& request, const QString& caller);
    ApiReply route(const ApiRequest& request, const QString& caller);
    ApiReply ask(const ApiRequest& request, const QString& caller);
    ApiReply express(const ApiRequest& request, const QString& caller);
    ApiReply followup(const ApiRequest& request, const QString& caller);
    ApiReply resultFollowup(const ApiRequest& request, const QString& caller);
    ApiReply synthesize(const ApiRequest& request, const QString& caller);
    ApiReply audio(const ApiRequest& request, const QString& caller);
    ApiReply explain(const ApiRequest& request, const QString& caller);
    ApiReply contextSense(const ApiRequest& request, const QString& caller);
    ApiReply distill(const ApiRequest& request, const QString& caller);
    // ---- writing and grammar ----
    ApiReply write(const ApiRequest& request, const QString& caller);
    ApiReply records(const ApiRequest& request, const QString& caller);
    ApiReply record(const ApiRequest& request, const QString& caller);
    ApiReply keepRecord(const ApiRequest& request, const QString& caller);
    ApiReply deleteRecord(const ApiRequest& request, const QString& caller);
    ApiReply appendMessages(const ApiRequest& request, const QString& caller);
    ApiReply appendPoints(const ApiRequest& request, const QString& caller);
    ApiReply stats(const ApiRequest& request, const QString& caller);
    ApiReply points(const ApiRequest& request, const QString& caller);
    ApiReply point(const ApiRequest& request, const QString& caller);
    ApiReply deletePoint(const ApiRequest& request, const QString& caller);
    ApiReply grammarAsk(const ApiRequest& request, const QString& caller);
    ApiReply grammarDistill(const ApiRequest& request, const QString& caller);
    ApiReply saveSentence(const ApiRequest& request, const QString& caller);

    // The token reply for a signed-in address.
    JSONValue session(const QString& email);
    qint64 nowMs() const;

    // What one user has done in this run.
    struct Account {
        std::optional<QString> displayName;
        bool hasPassword = true;
        std::optional<QString> password; // the last one it signed in, registered or reset with
        QStringList providers{QStringLiteral("password")};
        QString preferences = QStringLiteral("{}"); // JSON text of the preferences object
        QHash<QString, JSONValue> entries;          // by "type|text"
        QList<JSONValue> records;                   // newest first
        QSet<QString> deletedPoints;
    };
    Account& state(const QString& email);
    // The account's entries and writing records as kept in the library file; the file is keyed by user id, never
    // by address.
    void loadLibrary();
    void storeLibrary();
    // Puts a writing record into the account's list under its own id (a lower-case UUID; a new one when it has
    // none), over the record of that id in its place (members the new one lacks stay); counts its words, corrections
    // and questions. Gives the id.
    QString putRecord(Account& account, JSONObject record);
    // The account's record of a lower-case id, or null. With `adoptSeed` the demo's own record becomes one of the
    // account's when it is asked for, so that it can change.
    JSONValue* findRecord(Account& account, const QString& id, bool adoptSeed);
    // How often each point key was kept in the account's records, except the one of `exceptId` (none when empty).
    static QHash<QString, qint64> keptPoints(const Account& account, const QString& exceptId);
    // Copies of the points, each with its "occurrences": the count of its key in `seen`, which each one raises.
    static JSONArray countPoints(const JSONArray& points, QHash<QString, qint64>& seen);

    // What the library file holds for one account.
    struct Stored {
        QHash<QString, JSONValue> entries;
        QList<JSONValue> records;
    };
    std::optional<QString> m_libraryFile;
    QHash<QString, Stored> m_stored; // by user id: the file's accounts

    std::chrono::milliseconds m_lifetime;
    quint64 m_serial = 0;           // of the last access token issued
    quint64 m_expiredSerial = 0;    // access tokens up to this serial are expired
    QSet<QString> m_registered;     // addresses registered in this run
    QSet<QString> m_revokedRefresh; // refresh tokens that were renewed or logged out
    QHash<QString, Account> m_accounts;
};

} // namespace vantrop::standin
