/*
 * Holds a pair of keys through a grabber that is made on the first grab and then kept, since a
 * release only lets go of the keys. Each change goes through setWanted, which stores the wish
 * apart from the pause, so asking for the keys during a pause takes effect when it ends.
 */
#include "app/writebox/AutoPopKeys.h"

#include "core/foundation/Log.h"

#include <QString>

#include <utility>

namespace vantrop {

namespace {

constexpr quint32 tabKey = 48;
constexpr quint32 escapeKey = 53;

} // namespace

AutoPopKeys::AutoPopKeys(Factory factory, platform::GlobalHotkeys::PressHandler onPress)
    : m_factory(std::move(factory)), m_onPress(std::move(onPress))
{}

AutoPopKeys::~AutoPopKeys() = default;

bool AutoPopKeys::held() const
{
    return m_keys && (m_keys->isGrabbed(acceptKeyId) || m_keys->isGrabbed(dismissKeyId));
}

void AutoPopKeys::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    // Saved first, because setWanted(false) overwrites m_wanted.
    const bool wanted = m_wanted;
    setWanted(false);
    if (wanted)
        setWanted(true);
}

void AutoPopKeys::setWanted(bool on)
{
    m_wanted = on;
    const bool grab = on && !m_paused;
    if (!grab) {
        if (m_keys) {
            m_keys->release(acceptKeyId);
            m_keys->release(dismissKeyId);
        }
        return;
    }
    if (!m_keys) {
        if (!m_factory)
            return;
        m_keys = m_factory(m_onPress);
        if (!m_keys)
            return;
    }
    const std::pair<quint32, quint32> keys[] = {{acceptKeyId, tabKey}, {dismissKeyId, escapeKey}};
    for (const auto& [id, keyCode] : keys) {
        // A repeated call leaves a held key alone and tries again for one that was refused
        // earlier.
        if (m_keys->isGrabbed(id))
            continue;
        if (!m_keys->grab(id, keyCode, 0))
            Log::warn(QStringLiteral("autopop.key"),
                      QStringLiteral("%1 taken")
                          .arg(id == acceptKeyId ? QStringLiteral("accept") : QStringLiteral("dismiss")));
    }
}

} // namespace vantrop
