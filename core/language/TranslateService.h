// Translates captured, pasted or typed text through the API, answering repeats from a small in-memory cache.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/JSONCodec.h"
#include "core/language/ClearableCache.h"
#include "core/language/TranslateCache.h"
#include "core/language/Translation.h"

#include <QString>

#include <qcorotask.h>

#include <functional>
#include <optional>
#include <stop_token>

namespace vantrop {

// Confined to the main thread.
class TranslateService {
public:
    // Gives the stored `nativeLanguage` setting (the translation target), never the native language that the text-kind
    // rules judge by. Safe to call from any thread.
    using StoredNativeLanguage = std::function<std::optional<QString>()>;

    static inline const QString defaultTarget = QStringLiteral("zh-CN");
    static inline const QString english = QStringLiteral("en");

    TranslateService(ApiClient& api, int capacity, StoredNativeLanguage storedNativeLanguage = {});

    // The stored native language when it is set and not empty, else defaultTarget.
    QString targetLanguage() const;

    // Into targetLanguage().
    QCoro::Task<Translation> translate(QString text, std::stop_token stop = {});
    // Into targetLanguage(), with the caller's action id when one is given. Named apart from the target form so
    // that an action id can never be taken for a target.
    QCoro::Task<Translation> translateForAction(QString text, std::optional<QString> action, std::stop_token stop = {});
    // Into the given target, with the caller's action id when one is given.
    QCoro::Task<Translation> translate(QString text, QString target, std::optional<QString> action = std::nullopt,
                                       std::stop_token stop = {});

    // The cached translation of the text into targetLanguage(); a hit counts as a use.
    std::optional<Translation> cached(const QString& text);
    // Empties the cache; a request already in flight no longer stores its answer.
    void clearCache();

    // At most 5000 UTF-16 units: a longer text ends at its last sentence end in the second half of the first 5000
    // units, else at 5000 units (4999 rather than split a surrogate pair).
    static QString clip(const QString& text);

private:
    ApiClient& m_api;
    StoredNativeLanguage m_storedNativeLanguage;
    ClearableCache<TranslateCache> m_cache;
};

} // namespace vantrop
