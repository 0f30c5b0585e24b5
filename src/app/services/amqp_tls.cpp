#include "amqp_tls.h"

#include "services/amqp_client.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <map>
#include <mutex>

namespace gs {

std::optional<BrokerTlsMode> brokerTlsModeOf(const QString &text)
{
    if (text == QLatin1String("auto"))
        return BrokerTlsMode::automatic;
    if (text == QLatin1String("on"))
        return BrokerTlsMode::on;
    if (text == QLatin1String("off"))
        return BrokerTlsMode::off;
    return std::nullopt;
}

bool brokerUsesTls(BrokerTlsMode mode, int port)
{
    switch (mode) {
    case BrokerTlsMode::on:
        return true;
    case BrokerTlsMode::off:
        return false;
    case BrokerTlsMode::automatic:
        break;
    }
    return port == kAmqpsPort;
}

struct AmqpTlsSocket::Verdict {
    int error = X509_V_OK;
};

namespace {

// The system's authorities and those of `caFile`, read once per process and
// shared by every connection: parsing the system bundle costs milliseconds
// and about a megabyte, which a fleet of listeners or a reconnect series
// would otherwise pay at every handshake. Read again when the file changes.
X509_STORE *sharedStore(const QString &caFile)
{
    struct Entry {
        X509_STORE *store = nullptr;
        QDateTime modified;
    };
    static std::mutex mutex;
    static std::map<QString, Entry> stores;
    const QDateTime modified = caFile.isEmpty() ? QDateTime() : QFileInfo(caFile).lastModified();
    std::lock_guard lock(mutex);
    Entry &entry = stores[caFile];
    if (entry.store && entry.modified == modified)
        return entry.store;
    X509_STORE *store = X509_STORE_new();
    if (!store)
        return nullptr;
    X509_STORE_set_default_paths(store);
    if (!caFile.isEmpty()) {
        const QByteArray path = QFile::encodeName(caFile);
        if (X509_STORE_load_locations(store, path.constData(), nullptr) != 1) {
            X509_STORE_free(store);
            ERR_clear_error();
            return nullptr;
        }
    }
    // Connections that still hold the old store keep it alive by its count.
    if (entry.store)
        X509_STORE_free(entry.store);
    entry = Entry{store, modified};
    return store;
}

// The whole chain check, in place of OpenSSL's own call of it, so that the
// reason of a refusal is kept: rabbitmq-c reports only that it failed.
int verifyChain(X509_STORE_CTX *context, void *argument)
{
    auto *verdict = static_cast<int *>(argument);
    const int ok = X509_verify_cert(context);
    *verdict = ok == 1 ? X509_V_OK : X509_STORE_CTX_get_error(context);
    return ok;
}

} // namespace

AmqpTlsSocket::AmqpTlsSocket(amqp_connection_state_t_ *connection, const QString &host, const QString &caFile)
    : m_verdict(new Verdict)
{
    m_socket = amqp_ssl_socket_new(connection);
    if (!m_socket)
        throw AmqpError(AmqpError::Kind::Tls, QStringLiteral("Broker TLS: cannot create a TLS socket"));
    auto *context = static_cast<SSL_CTX *>(amqp_ssl_socket_get_context(m_socket));
    if (!context)
        throw AmqpError(AmqpError::Kind::Tls, QStringLiteral("Broker TLS: no TLS context"));
    X509_STORE *store = sharedStore(caFile);
    if (!store)
        throw AmqpError(AmqpError::Kind::Tls, QStringLiteral("Broker TLS: cannot read the authorities of trustedCaFile"));
    SSL_CTX_set1_cert_store(context, store);
    amqp_ssl_socket_set_verify_peer(m_socket, 1);
    // rabbitmq-c's own name check knows DNS names only; OpenSSL's, asked
    // below, knows addresses too and runs inside the chain check.
    amqp_ssl_socket_set_verify_hostname(m_socket, 0);
    X509_VERIFY_PARAM *param = SSL_CTX_get0_param(context);
    const QByteArray name = host.toUtf8();
    const bool address = !QHostAddress(host).isNull();
    const int named = address ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData())
                              : X509_VERIFY_PARAM_set1_host(param, name.constData(), std::size_t(name.size()));
    if (named != 1)
        throw AmqpError(AmqpError::Kind::Tls, QStringLiteral("Broker TLS: cannot check the name %1").arg(host));
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(context, &verifyChain, &m_verdict->error);
    if (amqp_ssl_socket_set_ssl_versions(m_socket, AMQP_TLSv1_2, AMQP_TLSvLATEST) != AMQP_STATUS_OK)
        throw AmqpError(AmqpError::Kind::Tls, QStringLiteral("Broker TLS: TLS 1.2 is not available"));
}

AmqpTlsSocket::~AmqpTlsSocket()
{
    // The socket belongs to its connection, which frees it.
    delete m_verdict;
}

QString AmqpTlsSocket::failureReason(int status) const
{
    if (m_verdict->error != X509_V_OK)
        return QString::fromUtf8(X509_verify_cert_error_string(m_verdict->error));
    QString reason = QString::fromUtf8(amqp_error_string2(status));
    if (const unsigned long code = ERR_peek_last_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason += QStringLiteral(" (") + QString::fromUtf8(text) + QLatin1Char(')');
    }
    ERR_clear_error();
    return reason;
}

} // namespace gs
