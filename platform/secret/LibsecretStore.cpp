// SecretStore over libsecret's synchronous Secret Service client.
#include "platform/secret/SecretStore.h"

// libsecret's headers use GLib's "signals" member names; Qt's keyword macros are off (QT_NO_KEYWORDS).
#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace vantrop::platform {
namespace {

const SecretSchema& genericSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "app.vantrop.Vantrop.GenericSecret";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return schema;
}

struct GErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableDeleter>;

AttributesPtr attributes(const QString& service, const QString& account)
{
    GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(table, g_strdup("service"), g_strdup(service.toUtf8().constData()));
    g_hash_table_insert(table, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    return AttributesPtr(table);
}

// Which failures mean that there is no Secret Service, and which that it did not answer in time. Our own bound
// cancels with G_IO_ERROR_CANCELLED (a lookup of a locked item waits for an unlock prompt until then); remote errors
// without a local mapping arrive as G_IO_ERROR_DBUS_ERROR and are answers, not silence.
SecretStatus statusOf(const GError* error)
{
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED ? SecretStatus::locked : SecretStatus::failed;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_DBUS_ERROR:
            return SecretStatus::failed;
        case G_IO_ERROR_CANCELLED:
        case G_IO_ERROR_TIMED_OUT:
            return SecretStatus::timedOut;
        default:
            return SecretStatus::notAvailable;
        }
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
            return SecretStatus::timedOut;
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_NETWORK:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_FILE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
        case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return SecretStatus::notAvailable;
        default:
            return SecretStatus::failed;
        }
    }
    return SecretStatus::failed;
}

// A cancellable that a watchdog thread cancels once the bound has passed; the watchdog ends with the scope.
class BoundedCall {
public:
    explicit BoundedCall(std::chrono::milliseconds bound)
        : m_cancellable(g_cancellable_new()), m_watchdog([cancellable = m_cancellable, bound](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              if (!wake.wait_for(lock, stop, bound, [] { return false; }) && !stop.stop_requested())
                  g_cancellable_cancel(cancellable);
          })
    {}
    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;
    ~BoundedCall()
    {
        m_watchdog.request_stop();
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }

    GCancellable* cancellable() const { return m_cancellable; }

private:
    GCancellable* m_cancellable;
    std::jthread m_watchdog;
};

class LibsecretStore final : public SecretStore {
public:
    explicit LibsecretStore(std::chrono::milliseconds bound) : m_bound(bound) {}

    SecretLookup lookup(const QString& service, const QString& account) override
    {
        BoundedCall call(m_bound);
        SecretStatus status = SecretStatus::success;
        SecretService* secrets = connect(call, status);
        if (!secrets)
            return {status, std::nullopt};
        GError* rawError = nullptr;
        SecretValue* value = secret_service_lookup_sync(secrets, &genericSchema(), attributes(service, account).get(),
                                                        call.cancellable(), &rawError);
        g_object_unref(secrets);
        const ErrorPtr error(rawError);
        if (error)
            return {statusOf(error.get()), std::nullopt};
        if (!value)
            return {SecretStatus::itemNotFound, std::nullopt};
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        QByteArray secret(bytes, static_cast<qsizetype>(length));
        secret_value_unref(value);
        return {SecretStatus::success, std::move(secret)};
    }

    SecretStatus store(const QString& service, const QString& account, const QByteArray& secret) override
    {
        BoundedCall call(m_bound);
        SecretStatus status = SecretStatus::success;
        SecretService* secrets = connect(call, status);
        if (!secrets)
            return status;
        SecretValue* value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        GError* rawError = nullptr;
        const QByteArray label = service.toUtf8();
        secret_service_store_sync(secrets, &genericSchema(), attributes(service, account).get(),
                                  SECRET_COLLECTION_DEFAULT, label.constData(), value, call.cancellable(), &rawError);
        secret_value_unref(value);
        g_object_unref(secrets);
        const ErrorPtr error(rawError);
        return error ? statusOf(error.get()) : SecretStatus::success;
    }

    SecretStatus clear(const QString& service, const QString& account) override
    {
        BoundedCall call(m_bound);
        SecretStatus status = SecretStatus::success;
        SecretService* secrets = connect(call, status);
        if (!secrets)
            return status;
        GError* rawError = nullptr;
        const gboolean removed = secret_service_clear_sync(
            secrets, &genericSchema(), attributes(service, account).get(), call.cancellable(), &rawError);
        g_object_unref(secrets);
        const ErrorPtr error(rawError);
        if (error)
            return statusOf(error.get());
        return removed ? SecretStatus::success : SecretStatus::itemNotFound;
    }

private:
    // The process's Secret Service proxy; a failure to reach the session bus means there is no service, unless the
    // bound ran out first.
    static SecretService* connect(const BoundedCall& call, SecretStatus& status)
    {
        GError* rawError = nullptr;
        SecretService* secrets = secret_service_get_sync(SECRET_SERVICE_NONE, call.cancellable(), &rawError);
        const ErrorPtr error(rawError);
        if (!secrets)
            status = error && statusOf(error.get()) == SecretStatus::timedOut ? SecretStatus::timedOut
                                                                              : SecretStatus::notAvailable;
        return secrets;
    }

    std::chrono::milliseconds m_bound;
};

} // namespace

std::unique_ptr<SecretStore> makeLibsecretStore(std::chrono::milliseconds bound)
{
    return std::make_unique<LibsecretStore>(bound);
}

} // namespace vantrop::platform
