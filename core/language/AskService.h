// Answers to free questions of the ask feed: one best answer at once, further ways and terms second.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/ClearableCache.h"
#include "core/language/LRU.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <stop_token>

namespace vantrop {

struct AskWay {
    QString english; // never empty
    QString tag;     // may be empty
    QString note;    // may be empty

    bool operator==(const AskWay&) const = default;
};

struct AskTerm {
    QString english; // never empty
    QString meaning; // may be empty

    bool operator==(const AskTerm&) const = default;
};

// The best part: an explanation and the one best English way.
struct AskBest {
    bool offTopic = false; // not a language question
    QString kind;          // the kind of answer as the server names it; may be empty
    QString answer;        // may be empty
    std::optional<AskWay> way;

    bool operator==(const AskBest&) const = default;
};

// The more part: further ways, key terms, a tip and a detail paragraph.
struct AskMore {
    QList<AskWay> ways;
    QList<AskTerm> terms;
    QString tip;
    QString detail;

    static const AskMore empty;

    bool operator==(const AskMore&) const = default;
};

inline const AskMore AskMore::empty{};

// What a question is asked about (the text it follows up, a chat); a type of its own so that an action id can never
// be passed where a context belongs.
struct AskContext {
    explicit AskContext(QString text) : text(std::move(text)) {}
    QString text;
};

// Asks POST "/ai/ask" for the two parts of an answer, each answered from its own cache when it can. Confined to the
// main thread.
class AskService {
public:
    static constexpr int maxTextLength = 500;
    static constexpr int maxContextLength = 2000;

    AskService(ApiClient& api, int capacity);

    QCoro::Task<AskBest> best(QString text, std::optional<AskContext> context = std::nullopt,
                              std::optional<QString> action = std::nullopt, std::stop_token stop = {});
    QCoro::Task<AskMore> more(QString text, std::optional<AskContext> context = std::nullopt,
                              std::optional<QString> action = std::nullopt, std::stop_token stop = {});
    // Empties both caches; a request already in flight no longer stores its answer.
    void clearCaches();

    // The ways of both parts in order, the best way first, without near duplicates of a way already kept.
    static QList<AskWay> mergedWays(const std::optional<AskBest>& best, const std::optional<AskMore>& more);
    // The lower-cased runs of a-z, 0-9 and apostrophes (typographic apostrophes read as straight ones).
    static QSet<QString> wordSet(const QString& text);
    // Both word sets are non-empty and differ in fewer than two words.
    static bool isNearDuplicate(const QString& a, const QString& b);

    // The words of the text joined by single blanks, "|", then those of the context: letter case kept.
    static QString cacheKey(const QString& text, const std::optional<QString>& context);
    // {"text", "part"} and "context" when the context is not blank; texts with white space collapsed and cut.
    static JSONValue requestBody(const QString& text, const std::optional<QString>& context, const QString& part);

private:
    ApiClient& m_api;
    ClearableCache<LRU<AskBest>> m_bestCache;
    ClearableCache<LRU<AskMore>> m_moreCache;
};

} // namespace vantrop
