// The five settings that are also kept with the user's account on the server: pulled into the local settings,
// marked when changed locally, and pushed.
#pragma once

#include "core/api/ApiClient.h"
#include "core/foundation/AppSettings.h"
#include "core/foundation/AsyncSemaphore.h"
#include "core/foundation/JSONValue.h"
#include "core/foundation/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <qcorotask.h>

#include <optional>

namespace vantrop {

// Keeps no state: the values, the pending keys and languagesToPush live in AppSettings. Requests run on the main
// thread; the settings are touched only under the store's lock, never across a request.
struct Preferences {
    // The synced keys: JSON keys on the wire and names of the AppSettings fields.
    struct Key {
        static inline const QString explainDetailLevel = QStringLiteral("explainDetailLevel");
        static inline const QString visibleDimensions = QStringLiteral("visibleDimensions");
        static inline const QString usageMode = QStringLiteral("usageMode");
        static inline const QString nativeLanguage = QStringLiteral("nativeLanguage");
        static inline const QString uiLanguage = QStringLiteral("uiLanguage");

        // The five keys in this order.
        static const QStringList& all();

        Key() = delete;
    };

    static const QStringList& languageKeys();
    static const QStringList& detailLevels();
    static const QStringList& dimensions();

    struct PullResult {
        bool changed = false;      // at least one local value changed
        bool hasUsageMode = false; // the server holds "work" or "learning", applied or not

        bool operator==(const PullResult&) const = default;
    };

    // Lets one push run at a time in the whole process.
    static AsyncSemaphore& pushGate();

    // GET "/me/preferences" and merge into the store's settings in memory (the caller saves when changed). Keys to
    // push keep their local values. A result that arrives after the account changed is dropped (nothing changes).
    // Throws what ApiClient::send throws.
    static QCoro::Task<PullResult> pull(ApiClient& api, SettingsStore& store);
    // Pushes keysToPush() of a snapshot, then clears the keys whose values did not change meanwhile and saves the
    // store (a failed save is ignored). False without a request when nothing is to push. The push is bound to the
    // account it started with: when the account changed before the PUT, it throws CancellationError and every key
    // stays pending. Other failures are rethrown with every key pending.
    static QCoro::Task<bool> pushPending(ApiClient& api, SettingsStore& store);
    // Adds the known keys that are not pending yet, then saves the store (a failed save is ignored).
    static void markPending(const QStringList& keys, SettingsStore& store);
    // The pending known keys in order, then the language keys when languagesToPush.
    static QStringList keysToPush(const AppSettings& settings);
    // The value pushed and compared for a key ("qps" reads as "auto"); none for an unknown key.
    static std::optional<JSONValue> value(const QString& key, const AppSettings& settings);
    // GET, merge the keys' values into the server's object, PUT it back as JSON text. Bound to the account signed
    // in when it starts: the PUT is not made, and CancellationError thrown, once another account (or none) is
    // signed in.
    static QCoro::Task<> push(ApiClient& api, QStringList keys, AppSettings settings);
    // Merges a pulled "preferences" value (an object, or JSON text of one) into the settings; answers whether
    // something changed and sets usageModeSeen for a valid server usage mode.
    static bool apply(const JSONValue& preferences, AppSettings& settings, bool& usageModeSeen);

    Preferences() = delete;
};

} // namespace vantrop
