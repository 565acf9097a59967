// SecretStore over the Secret Service's D-Bus interface (org.freedesktop.secrets), with its secrets carried only
// inside an encrypted session: Diffie-Hellman over the 1024-bit IKE group, HKDF-SHA256 to an AES-128 key, AES-CBC
// with PKCS#7 padding (libgcrypt). A service that refuses that algorithm answers failed: secrets never travel in
// the clear ("plain" is never asked for).
#include "platform/secret/SecretStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QSet>

#include <gcrypt.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>

namespace vantrop::platform {
namespace {

// Items keep the attributes and label that earlier builds wrote through libsecret's schema, so either build finds
// the other's items.
constexpr const char* schemaName = "app.vantrop.Vantrop.GenericSecret";
constexpr const char* secretsName = "org.freedesktop.secrets";
constexpr const char* servicePath = "/org/freedesktop/secrets";
constexpr const char* serviceInterface = "org.freedesktop.Secret.Service";
constexpr const char* itemInterface = "org.freedesktop.Secret.Item";
constexpr const char* collectionInterface = "org.freedesktop.Secret.Collection";
constexpr const char* algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

using Attributes = QMap<QString, QString>;

// The Secret struct of the interface: (session, parameters, value, content type).
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Secret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Secret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

using Secrets = QMap<QDBusObjectPath, Secret>;

} // namespace
} // namespace vantrop::platform

Q_DECLARE_METATYPE(vantrop::platform::Secret)
Q_DECLARE_METATYPE(vantrop::platform::Secrets)

namespace vantrop::platform {
namespace {

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Secrets>();
    });
}

// libgcrypt is initialised once (as libsecret does) unless the process did so already.
bool cryptoReady()
{
    static const bool ready = [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            return false;
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    return ready;
}

// The second Oakley group of RFC 2409 (1024 bits, generator 2).
constexpr std::array<unsigned char, 128> groupPrime = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC9, 0x0F, 0xDA, 0xA2, 0x21, 0x68, 0xC2, 0x34, 0xC4, 0xC6, 0x62,
    0x8B, 0x80, 0xDC, 0x1C, 0xD1, 0x29, 0x02, 0x4E, 0x08, 0x8A, 0x67, 0xCC, 0x74, 0x02, 0x0B, 0xBE, 0xA6, 0x3B, 0x13,
    0x9B, 0x22, 0x51, 0x4A, 0x08, 0x79, 0x8E, 0x34, 0x04, 0xDD, 0xEF, 0x95, 0x19, 0xB3, 0xCD, 0x3A, 0x43, 0x1B, 0x30,
    0x2B, 0x0A, 0x6D, 0xF2, 0x5F, 0x14, 0x37, 0x4F, 0xE1, 0x35, 0x6D, 0x6D, 0x51, 0xC2, 0x45, 0xE4, 0x85, 0xB5, 0x76,
    0x62, 0x5E, 0x7E, 0xC6, 0xF4, 0x4C, 0x42, 0xE9, 0xA6, 0x37, 0xED, 0x6B, 0x0B, 0xFF, 0x5C, 0xB6, 0xF4, 0x06, 0xB7,
    0xED, 0xEE, 0x38, 0x6B, 0xFB, 0x5A, 0x89, 0x9F, 0xA5, 0xAE, 0x9F, 0x24, 0x11, 0x7C, 0x4B, 0x1F, 0xE6, 0x49, 0x28,
    0x66, 0x51, 0xEC, 0xE6, 0x53, 0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};
constexpr std::size_t keySize = 16;
constexpr std::size_t blockSize = 16;

struct MpiDeleter {
    void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiDeleter>;

struct CipherDeleter {
    void operator()(gcry_cipher_hd_t cipher) const { gcry_cipher_close(cipher); }
};
using Cipher = std::unique_ptr<gcry_cipher_handle, CipherDeleter>;

struct MacDeleter {
    void operator()(gcry_mac_hd_t mac) const { gcry_mac_close(mac); }
};
using Mac = std::unique_ptr<gcry_mac_handle, MacDeleter>;

Mpi scan(const unsigned char* bytes, std::size_t size)
{
    gcry_mpi_t mpi = nullptr;
    if (gcry_mpi_scan(&mpi, GCRYMPI_FMT_USG, bytes, size, nullptr) != 0)
        return {};
    return Mpi(mpi);
}

// The value as unsigned big-endian bytes, left-padded with zeros to `size` (0: as short as it goes).
QByteArray print(gcry_mpi_t mpi, std::size_t size = 0)
{
    std::size_t written = 0;
    if (gcry_mpi_print(GCRYMPI_FMT_USG, nullptr, 0, &written, mpi) != 0)
        return {};
    QByteArray bytes(static_cast<qsizetype>(std::max(size, written)), '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data()) + (bytes.size() - static_cast<qsizetype>(written));
    if (gcry_mpi_print(GCRYMPI_FMT_USG, out, written, &written, mpi) != 0)
        return {};
    return bytes;
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& data)
{
    gcry_mac_hd_t raw = nullptr;
    if (gcry_mac_open(&raw, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0)
        return {};
    const Mac mac(raw);
    QByteArray digest(32, '\0');
    std::size_t length = static_cast<std::size_t>(digest.size());
    if (gcry_mac_setkey(mac.get(), key.constData(), static_cast<std::size_t>(key.size())) != 0 ||
        gcry_mac_write(mac.get(), data.constData(), static_cast<std::size_t>(data.size())) != 0 ||
        gcry_mac_read(mac.get(), digest.data(), &length) != 0)
        return {};
    return digest;
}

// HKDF-SHA256 (RFC 5869) with an empty salt and no info, as long as one hash at most.
QByteArray hkdf(const QByteArray& secret, std::size_t size)
{
    QByteArray key = hmacSha256(QByteArray(32, '\0'), secret);
    QByteArray okm = hmacSha256(key, QByteArray(1, '\x01'));
    wipe(key);
    okm.truncate(static_cast<qsizetype>(size));
    return okm;
}

// One encrypted session's key agreement and cipher.
class Transport {
public:
    // The private exponent and the public value to send with OpenSession.
    bool begin()
    {
        if (!cryptoReady())
            return false;
        m_prime = scan(groupPrime.data(), groupPrime.size());
        if (!m_prime)
            return false;
        const Mpi generator(gcry_mpi_set_ui(nullptr, 2));
        const unsigned int bits = gcry_mpi_get_nbits(m_prime.get());
        m_private.reset(gcry_mpi_snew(bits));
        const Mpi publicValue(gcry_mpi_new(bits));
        // Sent as long as the prime, which some services (KWallet's) require; they also read it as a signed number,
        // so a value with its top bit set would be negative there: such a value is drawn again (half of them).
        do {
            gcry_mpi_randomize(m_private.get(), bits, GCRY_STRONG_RANDOM);
            gcry_mpi_clear_highbit(m_private.get(), bits - 1);
            gcry_mpi_powm(publicValue.get(), generator.get(), m_private.get(), m_prime.get());
        } while (gcry_mpi_get_nbits(publicValue.get()) >= bits);
        m_public = print(publicValue.get(), groupPrime.size());
        return !m_public.isEmpty();
    }

    QByteArray publicValue() const { return m_public; }

    enum class Agreement { agreed, again, refused };

    // The AES key from the service's public value; refused for a value outside 1 < y < p - 1. A shared secret whose
    // first byte is zero is not used (again): services differ on whether that byte enters the key derivation
    // (gnome-keyring and KeePassXC keep it, KWallet's drops it), so the session is opened anew with other numbers.
    Agreement agree(const QByteArray& peerBytes)
    {
        // A leading zero byte is a sign byte of a service that writes signed numbers (KWallet's).
        const qsizetype zeros =
            std::find_if(peerBytes.begin(), peerBytes.end(), [](char c) { return c != 0; }) - peerBytes.begin();
        const QByteArray value = peerBytes.mid(zeros);
        if (value.isEmpty() || value.size() > static_cast<qsizetype>(groupPrime.size()))
            return Agreement::refused;
        const Mpi peer =
            scan(reinterpret_cast<const unsigned char*>(value.constData()), static_cast<std::size_t>(value.size()));
        if (!peer)
            return Agreement::refused;
        const Mpi limit(gcry_mpi_new(0));
        gcry_mpi_sub_ui(limit.get(), m_prime.get(), 1);
        if (gcry_mpi_cmp_ui(peer.get(), 1) <= 0 || gcry_mpi_cmp(peer.get(), limit.get()) >= 0)
            return Agreement::refused;
        const Mpi shared(gcry_mpi_snew(gcry_mpi_get_nbits(m_prime.get())));
        gcry_mpi_powm(shared.get(), peer.get(), m_private.get(), m_prime.get());
        QByteArray secret = print(shared.get(), groupPrime.size());
        if (secret.isEmpty() || secret.front() == '\0') {
            wipe(secret);
            return Agreement::again;
        }
        m_key = hkdf(secret, keySize);
        wipe(secret);
        return m_key.size() == static_cast<qsizetype>(keySize) ? Agreement::agreed : Agreement::refused;
    }

    // (initialisation vector, cipher text) of the padded plain text.
    std::optional<std::pair<QByteArray, QByteArray>> encrypt(const QByteArray& plain) const
    {
        QByteArray iv(blockSize, '\0');
        gcry_randomize(iv.data(), blockSize, GCRY_STRONG_RANDOM);
        const auto pad = static_cast<char>(blockSize - static_cast<std::size_t>(plain.size()) % blockSize);
        QByteArray data = plain + QByteArray(pad, pad);
        const Cipher cipher = open(iv);
        if (!cipher ||
            gcry_cipher_encrypt(cipher.get(), data.data(), static_cast<std::size_t>(data.size()), nullptr, 0) != 0) {
            wipe(data);
            return std::nullopt;
        }
        return std::pair{iv, data};
    }

    std::optional<QByteArray> decrypt(const QByteArray& iv, const QByteArray& encrypted) const
    {
        if (iv.size() != static_cast<qsizetype>(blockSize) || encrypted.isEmpty() ||
            encrypted.size() % static_cast<qsizetype>(blockSize) != 0)
            return std::nullopt;
        QByteArray data = encrypted;
        const Cipher cipher = open(iv);
        if (!cipher ||
            gcry_cipher_decrypt(cipher.get(), data.data(), static_cast<std::size_t>(data.size()), nullptr, 0) != 0) {
            wipe(data);
            return std::nullopt;
        }
        const auto pad = static_cast<unsigned char>(data.back());
        const bool padded = pad >= 1 && pad <= blockSize && std::all_of(data.end() - pad, data.end(), [pad](char c) {
                                return static_cast<unsigned char>(c) == pad;
                            });
        if (!padded) {
            wipe(data);
            return std::nullopt;
        }
        data.chop(pad);
        return data;
    }

    ~Transport() { wipe(m_key); }

private:
    Mpi m_prime;
    Mpi m_private;
    QByteArray m_public;
    QByteArray m_key;

    Cipher open(const QByteArray& iv) const
    {
        gcry_cipher_hd_t raw = nullptr;
        if (gcry_cipher_open(&raw, GCRY_CIPHER_AES128, GCRY_CIPHER_MODE_CBC, 0) != 0)
            return {};
        Cipher cipher(raw);
        if (gcry_cipher_setkey(raw, m_key.constData(), keySize) != 0 ||
            gcry_cipher_setiv(raw, iv.constData(), blockSize) != 0)
            return {};
        return cipher;
    }
};

// What an error reply means for the caller: no service, no answer in time, a locked item, or another failure.
SecretStatus statusOf(const QDBusMessage& reply)
{
    if (reply.errorName() == QLatin1String("org.freedesktop.Secret.Error.IsLocked"))
        return SecretStatus::locked;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return SecretStatus::notAvailable;
    switch (QDBusError(reply).type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return SecretStatus::timedOut;
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::NoNetwork:
        return SecretStatus::notAvailable;
    default:
        return SecretStatus::failed;
    }
}

bool noPath(const QDBusObjectPath& path)
{
    return path.path().isEmpty() || path.path() == QLatin1String("/");
}

// One operation's calls, all within one time bound from its start; the encrypted session it opened is closed
// when it ends.
class Exchange {
public:
    explicit Exchange(std::chrono::milliseconds bound)
        : m_bus(QDBusConnection::sessionBus()), m_deadline(std::chrono::steady_clock::now() + bound)
    {
        registerTypes();
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange() { closeSession(); }

    // The reply, or the status of its failure.
    std::optional<QDBusMessage> call(const QString& path, const char* interface, const char* method,
                                     const QVariantList& arguments, SecretStatus& status)
    {
        return callAt(QLatin1String(secretsName), path, interface, method, arguments, status);
    }

    std::optional<QDBusMessage> callAt(const QString& destination, const QString& path, const char* interface,
                                       const char* method, const QVariantList& arguments, SecretStatus& status)
    {
        if (!m_bus.isConnected()) {
            status = SecretStatus::notAvailable;
            return std::nullopt;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            status = SecretStatus::timedOut;
            return std::nullopt;
        }
        QDBusMessage message =
            QDBusMessage::createMethodCall(destination, path, QLatin1String(interface), QLatin1String(method));
        message.setArguments(arguments);
        message.setInteractiveAuthorizationAllowed(false);
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, static_cast<int>(left.count()));
        if (reply.type() != QDBusMessage::ReplyMessage) {
            status = statusOf(reply);
            return std::nullopt;
        }
        return reply;
    }

    // Whether the service has collections and every one is locked. A search is not made then: some services
    // (KeePassXC) answer a search over a locked collection with an unlock dialog of their own.
    bool everyCollectionLocked(SecretStatus& status)
    {
        const QList<QDBusObjectPath> listed = collections(status);
        for (const QDBusObjectPath& collection : listed)
            if (!collectionLocked(collection, status).value_or(false))
                return false;
        return !listed.isEmpty();
    }

    // KWallet's service reports a collection locked until a client unlocks it through the service, also while the
    // daemon has its wallet open (opened at login by its PAM module, or by the user in another application). Such a
    // collection is unlocked: the service's prompt then opens nothing and asks for no password. A collection whose
    // wallet is closed is left locked, since its prompt would ask for the password. A daemon set to confirm each
    // application's access asks the user instead: that unlock is waited for briefly and, unanswered, not tried again
    // until the wallet has been closed and opened again, so its questions never pile up.
    void unlockOpenWallets()
    {
        SecretStatus status = SecretStatus::success;
        const QString daemon = QStringLiteral("org.kde.kwalletd5");
        const QString owner = ownerOf(daemon, status);
        if (owner.isEmpty() || owner != ownerOf(QLatin1String(secretsName), status))
            return;
        for (const QDBusObjectPath& collection : collections(status)) {
            if (!collectionLocked(collection, status).value_or(false))
                continue;
            const auto label = call(collection.path(), "org.freedesktop.DBus.Properties", "Get",
                                    {QLatin1String(collectionInterface), QStringLiteral("Label")}, status);
            if (!label || label->arguments().isEmpty())
                continue;
            const QString wallet = qdbus_cast<QDBusVariant>(label->arguments().at(0)).variant().toString();
            const auto open =
                callAt(daemon, QStringLiteral("/modules/kwalletd5"), "org.kde.KWallet", "isOpen", {wallet}, status);
            const QString key = owner + collection.path();
            if (!open || open->arguments().isEmpty() || !open->arguments().at(0).toBool()) {
                unlockAsked(key, false); // asked again once the wallet is opened again
                continue;
            }
            if (unlockAsked(key))
                continue;
            const auto unlocked = call(QLatin1String(servicePath), serviceInterface, "Unlock",
                                       {QVariant::fromValue(QList<QDBusObjectPath>{collection})}, status);
            if (!unlocked || unlocked->arguments().size() != 2)
                continue;
            const auto prompt = qdbus_cast<QDBusObjectPath>(unlocked->arguments().at(1));
            if (!noPath(prompt) &&
                !completePrompt(
                    prompt, [&](SecretStatus& step) { return !collectionLocked(collection, step).value_or(true); },
                    status, std::chrono::seconds(2)))
                unlockAsked(key, true);
        }
    }

    // Whether the unlock of `key` went unanswered while its wallet stayed open; `asked` records or forgets that.
    static bool unlockAsked(const QString& key, std::optional<bool> asked = std::nullopt)
    {
        static std::mutex mutex;
        static QSet<QString> keys;
        const std::lock_guard lock(mutex);
        if (asked == true)
            keys.insert(key);
        else if (asked == false)
            keys.remove(key);
        return keys.contains(key);
    }

    QList<QDBusObjectPath> collections(SecretStatus& status)
    {
        const auto listed = call(QLatin1String(servicePath), "org.freedesktop.DBus.Properties", "Get",
                                 {QLatin1String(serviceInterface), QStringLiteral("Collections")}, status);
        if (!listed || listed->arguments().isEmpty())
            return {};
        return qdbus_cast<QList<QDBusObjectPath>>(qdbus_cast<QDBusVariant>(listed->arguments().at(0)).variant());
    }

    std::optional<bool> collectionLocked(const QDBusObjectPath& collection, SecretStatus& status)
    {
        const auto locked = call(collection.path(), "org.freedesktop.DBus.Properties", "Get",
                                 {QLatin1String(collectionInterface), QStringLiteral("Locked")}, status);
        if (!locked || locked->arguments().isEmpty())
            return std::nullopt;
        return qdbus_cast<QDBusVariant>(locked->arguments().at(0)).variant().toBool();
    }

    // The unique name owning `name` on the bus, empty when none does.
    QString ownerOf(const QString& name, SecretStatus& status)
    {
        const auto owner = callAt(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                  "org.freedesktop.DBus", "GetNameOwner", {name}, status);
        return owner && !owner->arguments().isEmpty() ? owner->arguments().at(0).toString() : QString();
    }

    // Searches without unlocking: (unlocked items, locked items).
    std::optional<std::pair<QList<QDBusObjectPath>, QList<QDBusObjectPath>>>
    search(const QString& service, const QString& account, SecretStatus& status)
    {
        const Attributes attributes{{QStringLiteral("xdg:schema"), QLatin1String(schemaName)},
                                    {QStringLiteral("service"), service},
                                    {QStringLiteral("account"), account}};
        const auto reply = call(QLatin1String(servicePath), serviceInterface, "SearchItems",
                                {QVariant::fromValue(attributes)}, status);
        if (!reply)
            return std::nullopt;
        if (reply->arguments().size() != 2) {
            status = SecretStatus::failed;
            return std::nullopt;
        }
        return std::pair{qdbus_cast<QList<QDBusObjectPath>>(reply->arguments().at(0)),
                         qdbus_cast<QList<QDBusObjectPath>>(reply->arguments().at(1))};
    }

    // Opens the encrypted session; a service without the algorithm answers failed.
    bool openSession(SecretStatus& status)
    {
        // A session whose numbers the ends could read differently is closed and another opened (1 in 256 each).
        for (int attempt = 0; attempt < 8; ++attempt) {
            closeSession();
            if (!m_transport.begin()) {
                status = SecretStatus::failed;
                return false;
            }
            const auto reply =
                call(QLatin1String(servicePath), serviceInterface, "OpenSession",
                     {QLatin1String(algorithm), QVariant::fromValue(QDBusVariant(m_transport.publicValue()))}, status);
            if (!reply)
                return false;
            const QVariantList out = reply->arguments();
            if (out.size() == 2)
                m_session = qdbus_cast<QDBusObjectPath>(out.at(1));
            if (out.size() != 2 || noPath(m_session))
                break;
            switch (m_transport.agree(qdbus_cast<QDBusVariant>(out.at(0)).variant().toByteArray())) {
            case Transport::Agreement::agreed:
                return true;
            case Transport::Agreement::again:
                continue;
            case Transport::Agreement::refused:
                break;
            }
            break;
        }
        status = SecretStatus::failed;
        return false;
    }

    // A prompt the service asked for is never shown: it is dismissed.
    void dismiss(const QDBusObjectPath& prompt)
    {
        if (!noPath(prompt))
            m_bus.send(QDBusMessage::createMethodCall(QLatin1String(secretsName), prompt.path(),
                                                      QStringLiteral("org.freedesktop.Secret.Prompt"),
                                                      QStringLiteral("Dismiss")));
    }

    // Goes on with a prompt that a service asks for every creation and deletion, also in an unlocked collection
    // (KeePassXC, which shows nothing then unless the user asked it to confirm), and waits within the bound until
    // `done` holds. On failure the prompt is dismissed: the status says why.
    template <class Done>
    bool completePrompt(const QDBusObjectPath& prompt, Done done, SecretStatus& status,
                        std::chrono::milliseconds limit = std::chrono::milliseconds::max())
    {
        const auto deadline = limit >= std::chrono::duration_cast<std::chrono::milliseconds>(
                                           m_deadline - std::chrono::steady_clock::now())
                                  ? m_deadline
                                  : std::chrono::steady_clock::now() + limit;
        if (!call(prompt.path(), "org.freedesktop.Secret.Prompt", "Prompt", {QString()}, status))
            return false;
        for (;;) {
            if (done(status))
                return true;
            if (status != SecretStatus::success || std::chrono::steady_clock::now() >= deadline) {
                if (status == SecretStatus::success)
                    status = SecretStatus::timedOut;
                dismiss(prompt);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const Transport& transport() const { return m_transport; }
    QDBusObjectPath session() const { return m_session; }

private:
    void closeSession()
    {
        if (!noPath(m_session))
            m_bus.send(QDBusMessage::createMethodCall(QLatin1String(secretsName), m_session.path(),
                                                      QStringLiteral("org.freedesktop.Secret.Session"),
                                                      QStringLiteral("Close")));
        m_session = QDBusObjectPath();
    }

    QDBusConnection m_bus;
    std::chrono::steady_clock::time_point m_deadline;
    Transport m_transport;
    QDBusObjectPath m_session;
};

class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(std::chrono::milliseconds bound) : m_bound(bound) {}

    // Only unlocked items give their secret; when only locked ones match, the answer is locked (never a password
    // prompt).
    SecretLookup lookup(const QString& service, const QString& account) override
    {
        Exchange exchange(m_bound);
        SecretStatus status = SecretStatus::success;
        exchange.unlockOpenWallets();
        if (exchange.everyCollectionLocked(status))
            return {SecretStatus::locked, std::nullopt};
        const auto items = exchange.search(service, account, status);
        if (!items)
            return {status, std::nullopt};
        const auto& [unlocked, locked] = *items;
        if (unlocked.isEmpty())
            return {locked.isEmpty() ? SecretStatus::itemNotFound : SecretStatus::locked, std::nullopt};
        if (!exchange.openSession(status))
            return {status, std::nullopt};
        const auto reply =
            exchange.call(QLatin1String(servicePath), serviceInterface, "GetSecrets",
                          {QVariant::fromValue(unlocked), QVariant::fromValue(exchange.session())}, status);
        if (!reply)
            return {status, std::nullopt};
        if (reply->arguments().size() != 1)
            return {SecretStatus::failed, std::nullopt};
        const Secrets secrets = qdbus_cast<Secrets>(reply->arguments().at(0));
        for (const QDBusObjectPath& item : unlocked) {
            const auto found = secrets.constFind(item);
            if (found == secrets.constEnd())
                continue;
            std::optional<QByteArray> plain = exchange.transport().decrypt(found->parameters, found->value);
            if (!plain)
                return {SecretStatus::failed, std::nullopt};
            return {SecretStatus::success, std::move(plain)};
        }
        return {locked.isEmpty() ? SecretStatus::itemNotFound : SecretStatus::locked, std::nullopt};
    }

    // Writes into the collection of the "default" alias only while it is unlocked.
    SecretStatus store(const QString& service, const QString& account, const QByteArray& secret) override
    {
        Exchange exchange(m_bound);
        SecretStatus status = SecretStatus::success;
        exchange.unlockOpenWallets();
        const auto alias = exchange.call(QLatin1String(servicePath), serviceInterface, "ReadAlias",
                                         {QStringLiteral("default")}, status);
        if (!alias)
            return status;
        const QDBusObjectPath collection =
            alias->arguments().isEmpty() ? QDBusObjectPath() : qdbus_cast<QDBusObjectPath>(alias->arguments().at(0));
        // No default collection yet (a daemon still starting, or a keyring the user has not made; creating one
        // would prompt): the service cannot take the write now, so callers keep it and try again later.
        if (noPath(collection))
            return SecretStatus::notAvailable;
        const auto lockedReply = exchange.call(collection.path(), "org.freedesktop.DBus.Properties", "Get",
                                               {QLatin1String(collectionInterface), QStringLiteral("Locked")}, status);
        if (!lockedReply)
            return status;
        if (lockedReply->arguments().isEmpty())
            return SecretStatus::failed;
        if (qdbus_cast<QDBusVariant>(lockedReply->arguments().at(0)).variant().toBool())
            return SecretStatus::locked;
        if (!exchange.openSession(status))
            return status;
        auto sealed = exchange.transport().encrypt(secret);
        if (!sealed)
            return SecretStatus::failed;
        const Attributes attributes{{QStringLiteral("xdg:schema"), QLatin1String(schemaName)},
                                    {QStringLiteral("service"), service},
                                    {QStringLiteral("account"), account}};
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Item.Label"), service},
            {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)},
        };
        const Secret value{exchange.session(), sealed->first, sealed->second, QStringLiteral("text/plain")};
        const auto created = exchange.call(collection.path(), collectionInterface, "CreateItem",
                                           {properties, QVariant::fromValue(value), QVariant::fromValue(true)}, status);
        wipe(sealed->second);
        if (!created)
            return status;
        if (created->arguments().size() != 2)
            return SecretStatus::failed;
        const auto prompt = qdbus_cast<QDBusObjectPath>(created->arguments().at(1));
        if (noPath(prompt))
            return SecretStatus::success;
        // The collection was unlocked a moment ago: the prompt is the service's way of making every item (it stays
        // locked, or shows a dialog, only when the collection was locked in between or the user asked to confirm).
        const bool made = exchange.completePrompt(
            prompt,
            [&](SecretStatus& step) {
                const auto found = readUnlocked(exchange, service, account, step);
                return found && *found == secret;
            },
            status);
        return made ? SecretStatus::success : (status == SecretStatus::timedOut ? SecretStatus::locked : status);
    }

    // Removes the unlocked matching items; matching items left in a locked collection make the answer "locked".
    SecretStatus clear(const QString& service, const QString& account) override
    {
        Exchange exchange(m_bound);
        SecretStatus status = SecretStatus::success;
        exchange.unlockOpenWallets();
        if (exchange.everyCollectionLocked(status))
            return SecretStatus::locked;
        const auto items = exchange.search(service, account, status);
        if (!items)
            return status;
        const auto& [unlocked, locked] = *items;
        bool removed = false, kept = !locked.isEmpty();
        for (const QDBusObjectPath& item : unlocked) {
            const auto deleted = exchange.call(item.path(), itemInterface, "Delete", {}, status);
            if (!deleted)
                return status;
            const auto prompt = deleted->arguments().isEmpty()
                                    ? QDBusObjectPath()
                                    : qdbus_cast<QDBusObjectPath>(deleted->arguments().at(0));
            if (noPath(prompt)) {
                removed = true;
                continue;
            }
            SecretStatus step = SecretStatus::success;
            const bool gone = exchange.completePrompt(
                prompt,
                [&](SecretStatus& searched) {
                    const auto left = exchange.search(service, account, searched);
                    return left && !left->first.contains(item) && !left->second.contains(item);
                },
                step);
            (gone ? removed : kept) = true;
        }
        if (kept)
            return SecretStatus::locked;
        return removed ? SecretStatus::success : SecretStatus::itemNotFound;
    }

private:
    std::chrono::milliseconds m_bound;

    // The secret of the first unlocked item of (service, account) over the exchange's open session; none when there
    // is none yet (status success) or on failure.
    static std::optional<QByteArray> readUnlocked(Exchange& exchange, const QString& service, const QString& account,
                                                  SecretStatus& status)
    {
        const auto items = exchange.search(service, account, status);
        if (!items || items->first.isEmpty())
            return std::nullopt;
        const auto reply =
            exchange.call(QLatin1String(servicePath), serviceInterface, "GetSecrets",
                          {QVariant::fromValue(items->first), QVariant::fromValue(exchange.session())}, status);
        if (!reply || reply->arguments().size() != 1)
            return std::nullopt;
        const Secrets secrets = qdbus_cast<Secrets>(reply->arguments().at(0));
        const auto found = secrets.constFind(items->first.front());
        if (found == secrets.constEnd())
            return std::nullopt;
        return exchange.transport().decrypt(found->parameters, found->value);
    }
};

} // namespace

std::unique_ptr<SecretStore> makeSecretServiceStore(std::chrono::milliseconds bound)
{
    return std::make_unique<SecretServiceStore>(bound);
}

} // namespace vantrop::platform
