/*
 * Keeps the user's preferences in step between the local settings and the server. A local change
 * is marked pending, and pushPending() later merges the pending values into the server's object
 * and clears the marks whose values did not change meanwhile. pull() goes the other way through
 * apply(), which passes over keys still waiting to be pushed so that an older server value cannot
 * undo a local change. Both directions bind to the session before their first request and check it
 * again after the wait, because the account may change in between.
 */
#include "core/library/Preferences.h"

#include "core/foundation/Async.h"
#include "core/foundation/Errors.h"
#include "core/foundation/JSONParser.h"
#include "core/foundation/LanguageTags.h"
#include "core/library/SessionBinding.h"

namespace vantrop {

namespace {

const QString preferencesPath = QStringLiteral("/me/preferences");
const QString preferencesMember = QStringLiteral("preferences");
// This value stays on the device: value() sends "auto" in its place, and apply() does not let a
// server value replace it.
const QString pseudoLanguage = QStringLiteral("qps");
const QString autoLanguage = QStringLiteral("auto");

// The preferences object of a reply member: the object itself or the object its JSON text holds.
std::optional<JSONObject> preferencesObject(const JSONValue& value)
{
    if (const OptionalRef<JSONObject> object = value.objectValue())
        return *object;
    if (const OptionalRef<QString> text = value.stringValue()) {
        try {
            const JSONValue parsed = JSONParser::parse(text->toUtf8());
            if (const OptionalRef<JSONObject> object = parsed.objectValue())
                return *object;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

std::optional<QString> stringMember(const JSONObject& object, const QString& name)
{
    const OptionalRef<JSONValue> member = object.value(name);
    if (!member)
        return std::nullopt;
    return member->stringValue();
}

void saveIgnoringFailure(SettingsStore& store)
{
    try {
        store.save();
    } catch (const std::exception&) {
        // logged by the store; the change is kept in memory and saved with the next successful save
    }
}

} // namespace

// These are the only names markPending() and keysToPush() accept, so an unknown name in the stored
// settings is never sent.
const QStringList& Preferences::Key::all()
{
    static const QStringList keys{explainDetailLevel, visibleDimensions, usageMode, nativeLanguage, uiLanguage};
    return keys;
}

const QStringList& Preferences::languageKeys()
{
    static const QStringList keys{Key::nativeLanguage, Key::uiLanguage};
    return keys;
}

const QStringList& Preferences::detailLevels()
{
    static const QStringList levels{QStringLiteral("brief"), QStringLiteral("medium"), QStringLiteral("detailed")};
    return levels;
}

const QStringList& Preferences::dimensions()
{
    static const QStringList names{QStringLiteral("meaning"),      QStringLiteral("etymology"),
                                   QStringLiteral("evolution"),    QStringLiteral("collocations"),
                                   QStringLiteral("domain_usage"), QStringLiteral("synonyms"),
                                   QStringLiteral("antonyms")};
    return names;
}

// One gate for all callers of pushPending(), which keeps it from before its snapshot until its
// settings are updated.
AsyncSemaphore& Preferences::pushGate()
{
    static AsyncSemaphore gate;
    return gate;
}

// Gives the known pending keys once each, in their stored order, then both language keys when
// languagesToPush is set. Pending usageMode, usageMode and an unknown name, with the flag set,
// give usageMode, nativeLanguage, uiLanguage.
QStringList Preferences::keysToPush(const AppSettings& settings)
{
    QStringList keys;
    for (const QString& key : settings.pendingPreferences) {
        if (Key::all().contains(key) && !keys.contains(key))
            keys.append(key);
    }
    if (settings.languagesToPush) {
        for (const QString& key : languageKeys()) {
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

// The value in the form the server gets it. pushPending() also compares these forms to find out
// what changed during a request. An unknown key has no value, and push() then leaves it out.
std::optional<JSONValue> Preferences::value(const QString& key, const AppSettings& settings)
{
    if (key == Key::explainDetailLevel)
        return JSONValue(settings.explainDetailLevel);
    if (key == Key::visibleDimensions)
        return JSONValue(settings.visibleDimensions);
    if (key == Key::usageMode)
        return JSONValue(settings.usageMode);
    if (key == Key::nativeLanguage)
        return JSONValue(settings.nativeLanguage);
    if (key == Key::uiLanguage)
        return JSONValue(settings.uiLanguage == pseudoLanguage ? autoLanguage : settings.uiLanguage);
    return std::nullopt;
}

void Preferences::markPending(const QStringList& keys, SettingsStore& store)
{
    store.update([&](AppSettings& settings) {
        for (const QString& key : keys) {
            if (Key::all().contains(key) && !settings.pendingPreferences.contains(key))
                settings.pendingPreferences.append(key);
        }
    });
    saveIgnoringFailure(store);
}

bool Preferences::apply(const JSONValue& preferences, AppSettings& settings, bool& usageModeSeen)
{
    // Reset first, so that the early return for unusable preferences also reports the mode as not
    // seen.
    usageModeSeen = false;
    const std::optional<JSONObject> object = preferencesObject(preferences);
    if (!object)
        return false;
    // Worked out once from the settings as they stand; the keys in it are skipped below because
    // their local values have yet to reach the server.
    const QStringList pending = keysToPush(settings);
    bool changed = false;

    if (!pending.contains(Key::explainDetailLevel)) {
        const std::optional<QString> level = stringMember(*object, Key::explainDetailLevel);
        if (level && detailLevels().contains(*level) && *level != settings.explainDetailLevel) {
            settings.explainDetailLevel = *level;
            changed = true;
        }
    }

    if (const std::optional<QString> mode = stringMember(*object, Key::usageMode);
        mode && (*mode == UsageModes::work || *mode == UsageModes::learning)) {
        // Tells that the server holds a valid mode, even when it equals the local one or is not
        // taken because a local change is pending.
        usageModeSeen = true;
        if (!pending.contains(Key::usageMode) && *mode != settings.usageMode) {
            settings.usageMode = *mode;
            changed = true;
        }
    }

    if (!pending.contains(Key::nativeLanguage)) {
        const std::optional<QString> tag = LanguageTags::normalize(stringMember(*object, Key::nativeLanguage));
        if (tag && *tag != settings.nativeLanguage) {
            settings.nativeLanguage = *tag;
            changed = true;
        }
    }

    if (!pending.contains(Key::uiLanguage)) {
        if (const std::optional<QString> given = stringMember(*object, Key::uiLanguage)) {
            // "auto" is compared before normalization because it is a setting of its own, not a
            // language tag.
            const std::optional<QString> candidate =
                *given == autoLanguage ? std::optional<QString>(autoLanguage) : LanguageTags::normalize(*given);
            if (candidate && settings.uiLanguage != *candidate && settings.uiLanguage != pseudoLanguage) {
                settings.uiLanguage = *candidate;
                changed = true;
            }
        }
    }

    if (!pending.contains(Key::visibleDimensions)) {
        const OptionalRef<JSONValue> member = object->value(Key::visibleDimensions);
        // An empty array is a real value and clears the local list, while a missing member or one
        // that is not an array leaves the list as it was.
        if (const OptionalRef<JSONArray> elements = member ? member->arrayValue() : OptionalRef<JSONArray>()) {
            QStringList list;
            for (const JSONValue& element : *elements) {
                const OptionalRef<QString> text = element.stringValue();
                if (!text)
                    continue;
                // The name "domain" is accepted for "domain_usage", and unknown or repeated names
                // are dropped: "domain", "domain_usage", "other" becomes just "domain_usage".
                const QString name = *text == QLatin1String("domain") ? QStringLiteral("domain_usage") : *text;
                if (dimensions().contains(name) && !list.contains(name))
                    list.append(name);
            }
            // The order counts too, so the same names in another order are taken over as a change.
            if (list != settings.visibleDimensions) {
                settings.visibleDimensions = list;
                changed = true;
            }
        }
    }
    return changed;
}

QCoro::Task<Preferences::PullResult> Preferences::pull(ApiClient& api, SettingsStore& store)
{
    Q_ASSERT(isMainThread());
    const SessionBinding binding(api);
    QCoro::Task<JSONValue> fetching = api.send(HTTPMethod::get, preferencesPath, std::nullopt, true);
    const JSONValue data = co_await fetching;
    const OptionalRef<JSONValue> preferences = data.member(preferencesMember);
    // A reply that arrives after the account changed belongs to the earlier user and must not be
    // written into the current settings.
    if (!preferences || !binding.holds())
        co_return PullResult{};
    bool seen = false;
    const bool changed = store.update([&](AppSettings& settings) { return apply(*preferences, settings, seen); });
    co_return PullResult{changed, seen};
}

// Fetches the server's object, sets the given keys in it and puts the whole back, so members this
// client does not know or did not change survive. The settings are passed by value, which keeps
// the values sent the same as those the caller compares afterwards.
QCoro::Task<> Preferences::push(ApiClient& api, QStringList keys, AppSettings settings)
{
    Q_ASSERT(isMainThread());
    const SessionBinding binding(api);
    QCoro::Task<JSONValue> fetching = api.send(HTTPMethod::get, preferencesPath, std::nullopt, true);
    const JSONValue data = co_await fetching;
    const OptionalRef<JSONValue> member = data.member(preferencesMember);
    // Without a readable object the merge starts from an empty one and the body holds just the
    // given keys.
    JSONObject merged = (member ? preferencesObject(*member) : std::nullopt).value_or(JSONObject());
    for (const QString& key : std::as_const(keys)) {
        if (std::optional<JSONValue> local = value(key, settings))
            merged.setValue(std::move(*local), key);
    }
    if (!binding.holds())
        throw CancellationError(); // the account changed: these values must not reach the next one
    // The object travels as JSON text inside a string member, one of the two forms
    // preferencesObject() can read back.
    const JSONValue body = JSONValue::object({{preferencesMember, JSONValue(merged).text()}});
    QCoro::Task<JSONValue> putting = api.send(HTTPMethod::put, preferencesPath, body, true);
    co_await putting;
}

QCoro::Task<bool> Preferences::pushPending(ApiClient& api, SettingsStore& store)
{
    Q_ASSERT(isMainThread());
    const AsyncSemaphoreGuard gate = co_await pushGate().acquire();
    // Taken only once the gate is held, so a call that waited sees which keys the one before it
    // cleared and returns false if none are left.
    const AppSettings snapshot = store.settings();
    const QStringList keys = keysToPush(snapshot);
    if (keys.isEmpty())
        co_return false;
    QCoro::Task<> pushing = push(api, keys, snapshot);
    co_await pushing; // a failure leaves every key pending; the guard signals the gate
    store.update([&](AppSettings& settings) {
        // A mark is removed only if its key was sent and its value is still the one sent. If
        // usageMode went out as "work" and became "learning" during the request, it stays pending
        // for the next push.
        settings.pendingPreferences.removeIf(
            [&](const QString& key) { return keys.contains(key) && value(key, settings) == value(key, snapshot); });
        // One flag covers both languages, so a change to either during the request leaves it set
        // and both are sent again.
        if (settings.languagesToPush && value(Key::nativeLanguage, settings) == value(Key::nativeLanguage, snapshot) &&
            value(Key::uiLanguage, settings) == value(Key::uiLanguage, snapshot))
            settings.languagesToPush = false;
    });
    saveIgnoringFailure(store);
    co_return true;
}

} // namespace vantrop
