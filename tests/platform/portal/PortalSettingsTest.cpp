/*
 * Checks the DesktopSettings that makePortalSettings builds against a fake portal on a bus of the
 * test's own. The fake answers Read from its table of values and announces later changes by
 * signal, on a second connection to the same bus. Both ends live in one thread, so calls, replies
 * and signals move only while a test runs the event loop. A test fills the table, publishes the
 * fake, creates the settings, attaches spies and then pumps events until the expected signals have
 * come.
 */
#include "platform/portal/DesktopSettings.h"

#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace vantrop;
using namespace vantrop::platform;

namespace {

// org.freedesktop.portal.Settings with a table of values; Read answers like the portal (a variant in a variant).
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values; // "namespace/key"

public Q_SLOTS:
    // QtDBus fills in the trailing message itself, so callers pass just the two strings. The slot
    // needs it to answer with an error.
    QDBusVariant Read(const QString& ns, const QString& key, const QDBusMessage& message)
    {
        const auto value = values.find(ns + u'/' + key);
        if (value == values.end()) {
            // Marks the reply as the slot's own affair; otherwise QtDBus would also send the empty
            // return value.
            message.setDelayedReply(true);
            QDBusConnection(m_busName).send(
                message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                         QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*value)));
    }

public:
    // SetUp sets this before any use: QDBusConnection(name) looks up the existing connection of
    // that name rather than opening one.
    QString m_busName;

    void change(const QString& ns, const QString& key, const QVariant& value)
    {
        values.insert(ns + u'/' + key, value);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        // The signal wraps the value in one variant, where Read wraps it in two.
        signal << ns << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection(m_busName).send(signal);
    }
};

// Pumps events until the condition holds or five seconds pass. The last check is the result, so a
// condition met in the final round still counts.
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class PortalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isConnected()) << "dbus-daemon could not be started";
        portalConnection = bus.connectAnother(QStringLiteral("fake-portal"));
        portal.m_busName = portalConnection.name();
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal")); }

    // Kept out of SetUp so that a test can fill the table first or leave the portal absent. The
    // object is registered before the service name, so whoever sees the name can already call it.
    void publish()
    {
        ASSERT_TRUE(portalConnection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                                    QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalConnection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    test::PrivateBus bus;
    // QDBusConnection has no default constructor; this unconnected one holds the place until
    // SetUp.
    QDBusConnection portalConnection{QString()};
    FakePortal portal;
};

TEST_F(PortalSettingsTest, ReadsTheDesktopValuesAtStart)
{
    portal.values.insert(QStringLiteral("org.freedesktop.appearance/color-scheme"), QVariant::fromValue(uint(1)));
    portal.values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), false);
    publish();
    const auto settings = makePortalSettings(bus.name());
    QSignalSpy scheme(settings.get(), &DesktopSettings::colorSchemeChanged);
    QSignalSpy animations(settings.get(), &DesktopSettings::animationsEnabledChanged);

    ASSERT_TRUE(waitUntil([&] { return scheme.count() == 1 && animations.count() == 1; }));
    EXPECT_EQ(settings->colorScheme(), ColorScheme::preferDark);
    EXPECT_FALSE(settings->animationsEnabled());
}

TEST_F(PortalSettingsTest, FollowsChangesAndIgnoresValuesOfTheWrongKind)
{
    publish();
    const auto settings = makePortalSettings(bus.name());
    QSignalSpy scheme(settings.get(), &DesktopSettings::colorSchemeChanged);
    QCoreApplication::processEvents();

    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(uint(1)));
    ASSERT_TRUE(waitUntil([&] { return scheme.count() == 1; }));
    EXPECT_EQ(settings->colorScheme(), ColorScheme::preferDark);

    // Out of range, of another type, the same value again, another key: no change.
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(uint(7)));
    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                  QStringLiteral("no"));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(uint(1)));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                  QVariant::fromValue(uint(2)));
    // Signals from one sender arrive in order, so once this valid value shows, the four before it
    // have been handled. The count goes from 1 to 2 for this change alone.
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(uint(2)));
    ASSERT_TRUE(waitUntil([&] { return scheme.count() == 2; }));
    EXPECT_EQ(settings->colorScheme(), ColorScheme::preferLight);
    EXPECT_TRUE(settings->animationsEnabled());
}

TEST_F(PortalSettingsTest, WithoutAPortalTheDefaultsStay)
{
    const auto settings = makePortalSettings(bus.name());
    QSignalSpy scheme(settings.get(), &DesktopSettings::colorSchemeChanged);
    QElapsedTimer timer;
    timer.start();
    // Nothing signals that no change will come, so the loop runs for a fixed 300 ms.
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(scheme.count(), 0);
    EXPECT_EQ(settings->colorScheme(), ColorScheme::noPreference);
    EXPECT_TRUE(settings->animationsEnabled());
}

} // namespace

#include "PortalSettingsTest.moc"
