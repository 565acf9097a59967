// DesktopSettings over org.freedesktop.portal.Settings.
#include "platform/portal/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <optional>

namespace vantrop::platform {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// Read() wraps the value in one variant more than SettingChanged does; unwrap every level.
QVariant unwrap(QVariant value)
{
    // At most four levels are unwrapped, so the loop ends whatever the reply holds; a value still
    // wrapped after that is returned as it is.
    for (int depth = 0;
         depth < 4 && value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Only 0, 1 and 2 become a scheme. A 3, or a value that does not convert to a number, gives
// nullopt, and apply then keeps the scheme it has.
std::optional<ColorScheme> schemeOf(const QVariant& value)
{
    bool ok = false;
    const uint raw = value.toUInt(&ok);
    if (!ok || raw > 2)
        return std::nullopt;
    return static_cast<ColorScheme>(raw);
}

// Replies to the two initial reads and later signals all pass through unwrap into apply, the one
// place that changes the cached values and emits.
class PortalSettings final : public DesktopSettings {
    Q_OBJECT
public:
    explicit PortalSettings(QDBusConnection bus) : m_bus(std::move(bus))
    {
        // The slot's argument types are looked up by name: without the registration the connection fails.
        qRegisterMetaType<QDBusVariant>();
        // Subscribed before the reads are sent: the other way round, a change made between a reply
        // and the subscription would be lost.
        m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        read(appearanceNamespace, colorSchemeKey);
        read(interfaceNamespace, animationsKey);
    }

    ColorScheme colorScheme() const override { return m_scheme; }
    bool animationsEnabled() const override { return m_animations; }

private Q_SLOTS:
    // The signal reports changes of any setting, not just the two followed here; apply ignores the
    // rest.
    void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
    {
        apply(ns, key, unwrap(value.variant()));
    }

private:
    void read(const QString& ns, const QString& key)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        call << ns << key;
        // As a child of this object the watcher goes away with it, so no reply is handled after
        // destruction.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ns, key](QDBusPendingCallWatcher* w) {
            // Deferred, because the watcher is still emitting the signal that runs this lambda.
            w->deleteLater();
            const QDBusMessage reply = w->reply();
            // An error reply, as when no portal runs or the key is unknown, changes nothing and
            // leaves the defaults.
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                apply(ns, key, unwrap(reply.arguments().first()));
        });
    }

    void apply(const QString& ns, const QString& key, const QVariant& value)
    {
        if (ns == appearanceNamespace && key == colorSchemeKey) {
            const std::optional<ColorScheme> scheme = schemeOf(value);
            if (scheme && *scheme != m_scheme) {
                // Stored before the signal, so that a slot calling colorScheme() already sees the
                // new value.
                m_scheme = *scheme;
                Q_EMIT colorSchemeChanged(m_scheme);
            }
        } else if (ns == interfaceNamespace && key == animationsKey) {
            // Checked strictly, since toBool would also turn numbers and strings into a plausible
            // answer.
            if (value.userType() != QMetaType::Bool)
                return;
            const bool enabled = value.toBool();
            if (enabled != m_animations) {
                m_animations = enabled;
                Q_EMIT animationsEnabledChanged(enabled);
            }
        }
    }

    QDBusConnection m_bus;
    ColorScheme m_scheme = ColorScheme::noPreference;
    bool m_animations = true;
};

} // namespace

std::unique_ptr<DesktopSettings> makePortalSettings(const QString& busName)
{
    // A non-empty name refers to a connection already opened under that name; this constructor
    // opens none.
    return std::make_unique<PortalSettings>(busName.isEmpty() ? QDBusConnection::sessionBus()
                                                              : QDBusConnection(busName));
}

} // namespace vantrop::platform

#include "PortalSettings.moc"
