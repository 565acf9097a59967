// Natural English phrasings of a short text: the best one first, further ones, key terms and a tip second.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/ClearableCache.h"
#include "core/language/LRU.h"

#include <QList>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <stop_token>

namespace vantrop {

// The first part: the best phrasing.
struct ExpressBest {
    QString language;                // the detected language tag; "und" when the server gave none
    QString ask;                     // the server's restatement of the question; may be empty
    QString best;                    // never empty
    QString note;                    // may be empty
    std::optional<QString> termType; // "word", "phrase" or "sentence"

    bool operator==(const ExpressBest&) const = default;
};

struct ExpressAlternative {
    QString english; // never blank
    QString tag;     // may be empty

    bool operator==(const ExpressAlternative&) const = default;
};

struct ExpressTerm {
    QString english; // never blank
    QString chinese; // the gloss in the user's native language; may be empty

    bool operator==(const ExpressTerm&) const = default;
};

// The second part: further phrasings, key terms and a tip.
struct ExpressMore {
    QList<ExpressAlternative> alternatives;
    QList<ExpressTerm> terms;
    QString tip;

    bool operator==(const ExpressMore&) const = default;
};

// Asks POST "/ai/express" for the two parts of a how-to-say answer, each answered from its own cache when it can.
// Confined to the main thread.
class ExpressService {
public:
    // The most characters (grapheme clusters) of a text that accepts() takes.
    static constexpr int maxLength = 150;

    ExpressService(ApiClient& api, int capacity);

    // Fails with ApiError "EMPTY_REPLY" (status 502) when the server gives no best phrasing.
    QCoro::Task<ExpressBest> best(QString text, std::optional<QString> action = std::nullopt,
                                  std::stop_token stop = {});
    QCoro::Task<ExpressMore> more(QString text, std::optional<QString> action = std::nullopt,
                                  std::stop_token stop = {});
    // Empties both caches; a request already in flight no longer stores its answer.
    void clearCaches();

    // A non-blank text of at most maxLength characters and fewer than three sentences.
    static bool accepts(const QString& text);
    // The words joined by single blanks, without trailing sentence marks; letter case kept.
    static QString cacheKey(const QString& text);

private:
    ApiClient& m_api;
    ClearableCache<LRU<ExpressBest>> m_bestCache;
    ClearableCache<LRU<ExpressMore>> m_moreCache;
};

} // namespace vantrop
