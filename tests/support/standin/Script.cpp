/*
 * Turns a test's JSON script into a list of entries, picks the scripted reply for a request and
 * masks secret values for logging. Script::parse throws at the first fault it finds, so a Script
 * it returns holds only entries with a path pattern and at least one reply. Script::next searches
 * those entries in a fixed order and advances a counter in the one it picks, so its result depends
 * on earlier calls. The masking functions are independent of this and keep no state between calls.
 */
#include "support/standin/Script.h"

#include "support/standin/Demo.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace vantrop::standin {
namespace {

// The only methods a key may name. The name is upper-cased before the lookup, so "get /a" is
// accepted and "HEAD /a" is refused.
const QStringList methods{QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                          QStringLiteral("DELETE"), QStringLiteral("PATCH")};

// Ends the whole parse, so no half-read script reaches the caller. The callers rely on it not
// returning: they dereference the optional they have just checked.
[[noreturn]] void refuse(const QString& what)
{
    throw std::invalid_argument(what.toStdString());
}

// Starts from the defaults of ScriptedReply and overwrites what the object names, so "{}" is a 200
// without data. `key` serves only to say in an error which entry is wrong.
ScriptedReply readReply(const JSONValue& value, const QString& key)
{
    const OptionalRef<JSONObject> object = value.objectValue();
    if (!object)
        refuse(QStringLiteral("%1: a reply is an object").arg(key));
    ScriptedReply reply;
    for (const auto& [name, member] : *object) {
        if (name == QLatin1String("data")) {
            reply.data = member;
        } else if (name == QLatin1String("status")) {
            const std::optional<qint32> status = member.int32Value();
            if (!status || *status < 100 || *status > 599)
                refuse(QStringLiteral("%1: \"status\" is an HTTP status").arg(key));
            reply.status = *status;
        } else if (name == QLatin1String("code") || name == QLatin1String("message")) {
            if (!member.isString())
                refuse(QStringLiteral("%1: \"%2\" is text").arg(key, name));
            (name == QLatin1String("code") ? reply.code : reply.message) = *member.stringValue();
        } else if (name == QLatin1String("delayMs")) {
            const std::optional<qint32> delay = member.int32Value();
            if (!delay || *delay < 0)
                refuse(QStringLiteral("%1: \"delayMs\" is a whole number of 0 or more").arg(key));
            reply.delay = std::chrono::milliseconds(*delay);
        } else if (name == QLatin1String("hold") || name == QLatin1String("drop")) {
            if (!member.isBool())
                refuse(QStringLiteral("%1: \"%2\" is true or false").arg(key, name));
            (name == QLatin1String("hold") ? reply.hold : reply.drop) = *member.boolValue();
        } else if (name == QLatin1String("garbage")) {
            // Text is sent as given, even when it is empty; true picks a fixed HTML body; false
            // leaves the member unset, so the usual envelope is sent.
            if (member.isString())
                reply.garbage = member.stringValue()->toUtf8();
            else if (member.boolValue() == true)
                reply.garbage = QByteArrayLiteral("<html><body>stand-in: not JSON</body></html>");
            else if (!member.isBool())
                refuse(QStringLiteral("%1: \"garbage\" is true, false or text").arg(key));
        } else {
            // A misspelled name such as "delayMS" stops the script here instead of quietly leaving
            // the default in place.
            refuse(QStringLiteral("%1: unknown member \"%2\"").arg(key, name));
        }
    }
    // Done after the loop because the result depends on which members are there, not on their
    // order. A reply with just a "code" becomes a 400; one that also gives "status" or "data"
    // keeps its status.
    if ((reply.code || reply.message) && !reply.data && !object->contains(QStringLiteral("status")))
        reply.status = 400;
    return reply;
}

} // namespace

bool ScriptedReply::isFailure() const
{
    // A code alone with an explicit status of 200 is still a failure, a message with data at 200
    // is a success, and a 404 with data is a failure.
    return status >= 400 || ((code || message) && !data);
}

// Checks the top-level names before it looks into "replies", so an unknown top-level member is
// reported ahead of a fault in a reply. Without "replies" the script has no entries but keeps its
// "unscripted" choice.
Script Script::parse(const JSONValue& script)
{
    const OptionalRef<JSONObject> root = script.objectValue();
    if (!root)
        refuse(QStringLiteral("a script is a JSON object"));
    Script result;
    for (const auto& [name, value] : *root) {
        if (name == QLatin1String("unscripted")) {
            const QString mode = value.stringValue().value_or(QString());
            if (mode != QLatin1String("demo") && mode != QLatin1String("notFound"))
                refuse(QStringLiteral("\"unscripted\" is \"demo\" or \"notFound\""));
            result.m_demoWhenUnscripted = mode == QLatin1String("demo");
        } else if (name != QLatin1String("replies")) {
            refuse(QStringLiteral("unknown member \"%1\"").arg(name));
        }
    }
    const OptionalRef<JSONValue> replies = root->value(QStringLiteral("replies"));
    if (!replies)
        return result;
    if (!replies->isObject())
        refuse(QStringLiteral("\"replies\" is an object"));
    for (const auto& [key, value] : *replies->objectValue()) {
        Entry entry;
        QString path = key.trimmed();
        // Splits "post /notes?part=a" into POST, "/notes" and the condition part=a. The first
        // space ends the method, so a key without a method can't hold a space: "/a b" is refused
        // because "/A" is no method.
        if (const qsizetype space = path.indexOf(u' '); space > 0) {
            const QString method = path.left(space).toUpper();
            if (!methods.contains(method))
                refuse(QStringLiteral("%1: unknown method").arg(key));
            entry.method = method.toLatin1();
            path = path.mid(space + 1).trimmed();
        }
        if (!path.startsWith(u'/'))
            refuse(QStringLiteral("%1: a path begins with \"/\" (below /api/v1)").arg(key));
        if (const qsizetype question = path.indexOf(u'?'); question >= 0) {
            // Names and texts are decoded after the split, so "x=a%26b" is one condition with the
            // text "a&b".
            for (const auto& [name, text] : QUrlQuery(path.mid(question + 1)).queryItems(QUrl::FullyDecoded)) {
                if (name.isEmpty())
                    refuse(QStringLiteral("%1: a condition is member=value").arg(key));
                entry.conditions.append({name, text});
            }
            if (entry.conditions.isEmpty())
                refuse(QStringLiteral("%1: no condition after \"?\"").arg(key));
            // Must follow the reading of the conditions, since it cuts them off; the pattern is
            // matched against path segments only.
            path.truncate(question);
        }
        entry.pattern = path.toUtf8();
        if (const OptionalRef<JSONArray> list = value.arrayValue()) {
            for (const JSONValue& element : *list)
                entry.replies.append(readReply(element, key));
        } else {
            entry.replies.append(readReply(value, key));
        }
        // An empty list has to be refused: Script::next indexes up to size() - 1, which would be
        // -1.
        if (entry.replies.isEmpty())
            refuse(QStringLiteral("%1: no replies").arg(key));
        result.m_entries.push_back(std::move(entry));
    }
    return result;
}

std::optional<ScriptedReply> Script::next(const QByteArray& method, const QStringList& segments,
                                          const std::optional<JSONValue>& body)
{
    // Without a JSON body no condition holds, so entries with conditions are passed over.
    const auto holds = [&body](const std::pair<QString, QString>& condition) {
        const OptionalRef<JSONValue> member = body ? body->member(condition.first) : OptionalRef<JSONValue>();
        return member && member->stringValue() == condition.second;
    };
    // One pass over the entries for each pair, most specific first. A condition outweighs a
    // method: for a matching POST, "/a?part=x" is taken before "POST /a".
    constexpr std::pair<bool, bool> order[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& [withConditions, withMethod] : order) {
        for (Entry& entry : m_entries) {
            if (entry.method.has_value() != withMethod || (entry.method && *entry.method != method))
                continue;
            if (entry.conditions.isEmpty() == withConditions ||
                !std::all_of(entry.conditions.cbegin(), entry.conditions.cend(), holds))
                continue;
            if (!Demo::matches(entry.pattern.constData(), segments))
                continue;
            // With two replies, successive requests get index 0, 1, 1 and so on. The counter
            // belongs to the entry, so requests with different paths that match one pattern share
            // it.
            const qsizetype at = std::min(entry.used, entry.replies.size() - 1);
            ++entry.used;
            return entry.replies[at];
        }
    }
    return std::nullopt;
}

// Ignores case. "accessToken" and "oldPassword" match by their parts, while "code" must be the
// whole name, so "errorCode" stays readable in the log.
bool isSecretName(QStringView name)
{
    const QString lower = name.toString().toLower();
    static const QStringList exact{QStringLiteral("code"),         QStringLiteral("email"),
                                   QStringLiteral("nonce"),        QStringLiteral("authorizationcode"),
                                   QStringLiteral("codeverifier"), QStringLiteral("secret"),
                                   QStringLiteral("authorization")};
    return exact.contains(lower) || lower.endsWith(QLatin1String("token")) || lower.contains(QLatin1String("password"));
}

JSONValue maskSecrets(const JSONValue& value)
{
    static const QString masked = QStringLiteral("***");
    if (const OptionalRef<JSONObject> object = value.objectValue()) {
        JSONObject result;
        // A secret name hides its whole value, even an object or array, without looking inside.
        for (const auto& [name, member] : *object)
            result.setValue(isSecretName(name) ? JSONValue(masked) : maskSecrets(member), name);
        return result;
    }
    if (const OptionalRef<JSONArray> elements = value.arrayValue()) {
        JSONArray result;
        result.reserve(elements->size());
        for (const JSONValue& element : *elements)
            result.push_back(maskSecrets(element));
        return result;
    }
    if (const OptionalRef<QString> text = value.stringValue()) {
        // Takes the run of characters on both sides of the "@" up to a space, quote or bracket, so
        // a comma directly after an address is masked with it. The rest of the text stays.
        static const QRegularExpression address(QStringLiteral("[^\\s@\"<>()]+@[^\\s@\"<>()]+"));
        if (text->contains(u'@'))
            return QString(*text).replace(address, masked);
    }
    return value;
}

} // namespace vantrop::standin
