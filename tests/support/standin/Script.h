// The replies a test scripted for the stand-in, and the masked log line of one request.
#pragma once

#include "core/foundation/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vantrop::standin {

// One scripted reply.
struct ScriptedReply {
    int status = 200;
    std::optional<JSONValue> data;
    std::optional<QString> code;
    std::optional<QString> message;
    std::chrono::milliseconds delay{0};
    bool hold = false;                 // waits until released through the control interface
    bool drop = false;                 // the connection is closed without a reply
    std::optional<QByteArray> garbage; // this body (not JSON) instead of an envelope

    // Whether the envelope is a failure: a status of 400 or more, or a code or message without data.
    bool isFailure() const;
};

// A script: {"replies": {"[METHOD ]/path[?member=value&...]": reply or [replies...]}, "unscripted": "demo" |
// "notFound"}. Paths are below "/api/v1" and may hold the patterns of Route ("*", "**"); the conditions after "?"
// hold when the JSON body has each member as that text (so the two parts of one endpoint can be told apart). Each
// request takes the next reply of the first entry that matches (entries with conditions first, then those with a
// method); the last reply repeats.
class Script {
public:
    // Throws std::invalid_argument naming what is wrong.
    static Script parse(const JSONValue& script);

    std::optional<ScriptedReply> next(const QByteArray& method, const QStringList& segments,
                                      const std::optional<JSONValue>& body = std::nullopt);
    // Whether a request the script does not answer gets the demo answer (else a 404 envelope).
    bool demoWhenUnscripted() const { return m_demoWhenUnscripted; }

private:
    struct Entry {
        std::optional<QByteArray> method;
        QByteArray pattern;
        QList<std::pair<QString, QString>> conditions; // body member, text
        QList<ScriptedReply> replies;
        qsizetype used = 0;
    };
    std::vector<Entry> m_entries;
    bool m_demoWhenUnscripted = true;
};

// The JSON body with the values of secret members ("password", "code", "email", names ending in "token", ...)
// replaced by "***" at any depth, and every e-mail address inside any other text too.
JSONValue maskSecrets(const JSONValue& value);
// True for a member name whose value is never logged.
bool isSecretName(QStringView name);

} // namespace vantrop::standin
