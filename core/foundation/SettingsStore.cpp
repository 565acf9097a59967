#include "core/foundation/SettingsStore.h"

#include "core/foundation/JSONParser.h"
#include "core/foundation/JsonFile.h"
#include "core/foundation/Log.h"
#include "core/foundation/SpeechVoices.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace vantrop {

namespace {

struct Loaded {
    std::optional<AppSettings> settings;
    bool damaged = false;   // the file exists but gave no settings, or not all of them
    QStringList unreadable; // members that kept their defaults
};

// The member name a decoding error path starts with ("autoPopApps" of "autoPopApps.x.enabled").
QString keyOf(const QString& path)
{
    qsizetype end = 0;
    while (end < path.size() && path[end] != u'.' && path[end] != u'[')
        ++end;
    return path.first(end);
}

// Decodes the settings member by member: a member that cannot be read takes its default and is named in the log,
// the others keep their values. The file then counts as damaged, so it is kept aside before it is overwritten.
Loaded decodeKeyByKey(JSONValue value)
{
    QStringList unreadable;
    for (;;) {
        try {
            AppSettings settings = AppSettings::decode(value);
            return {std::move(settings), !unreadable.isEmpty(), unreadable};
        } catch (const JSONDecodeError& error) {
            const QString key = keyOf(error.path);
            const OptionalRef<JSONObject> object = value.objectValue();
            if (key.isEmpty() || !object || !object->contains(key)) {
                Log::warn(QStringLiteral("settings.load"), error.description());
                return {std::nullopt, true, {}};
            }
            JSONObject rest = *object;
            rest.setValue(std::nullopt, key);
            value = JSONValue(std::move(rest));
            unreadable.append(key);
        }
    }
}

Loaded load(const QString& path)
{
    JsonFile::removeStaleTemporaries(path);
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warn(QStringLiteral("settings.load"), file.errorString());
        return {std::nullopt, true, {}};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Log::warn(QStringLiteral("settings.load"), file.errorString());
        return {std::nullopt, true, {}};
    }
    JSONObject object;
    try {
        const JSONValue value = JSONParser::parse(bytes);
        const OptionalRef<JSONObject> members = value.objectValue();
        if (!members)
            return decodeKeyByKey(value); // fails as the root
        object = *members;
    } catch (const JSONParseError& error) {
        Log::warn(QStringLiteral("settings.load"), error.description());
        return {std::nullopt, true, {}};
    } catch (const JSONDecodeError& error) {
        Log::warn(QStringLiteral("settings.load"), error.description());
        return {std::nullopt, true, {}};
    }
    return decodeKeyByKey(std::move(object));
}

} // namespace

SettingsStore::SettingsStore(QString file, const RangeRule& ranges) : m_file(std::move(file))
{
    Loaded loaded = load(m_file);
    AppSettings settings = loaded.settings ? std::move(*loaded.settings) : AppSettings();
    if (loaded.settings && ranges) {
        for (const QString& key : ranges(settings)) {
            if (!loaded.unreadable.contains(key))
                loaded.unreadable.append(key);
        }
    }
    if (!loaded.unreadable.isEmpty()) {
        Log::warn(QStringLiteral("settings.load"), QLatin1String("unreadable settings keep their defaults: ") +
                                                       loaded.unreadable.join(QLatin1String(", ")));
        loaded.damaged = true;
    }
    settings.speechVoice =
        settings.speechVoicePicked ? SpeechVoices::normalize(settings.speechVoice) : SpeechVoices::defaultVoice;
    m_state.set(std::move(settings));
    m_damagedOnDisk = loaded.damaged;
}

bool SettingsStore::save()
{
    bool tell = false;
    {
        std::lock_guard order(m_saveOrder);
        try {
            const JSONValue json = settings().encode();
            if (m_damagedOnDisk) {
                setAsideDamagedFile();
                m_damagedOnDisk = false;
            }
            JsonFile::write(json, m_file);
            m_failing = false;
            return true;
        } catch (const std::exception& error) {
            Log::warn(QStringLiteral("settings.save"), Log::describe(error));
        }
        tell = !std::exchange(m_failing, true);
    }
    if (tell && m_saveFailed)
        m_saveFailed(QFileInfo(m_file).absolutePath());
    return false;
}

// Renames the file that failed to load to settings.json.bad, replacing an older one; a file that is gone by now
// needs nothing. Any other failure stops the save, so the file is never overwritten.
void SettingsStore::setAsideDamagedFile()
{
    const std::filesystem::path from(QFile::encodeName(m_file).toStdString());
    const std::filesystem::path to(QFile::encodeName(setAsidePath(m_file)).toStdString());
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw std::filesystem::filesystem_error("cannot keep the damaged settings file", from, to, error);
}

} // namespace vantrop
