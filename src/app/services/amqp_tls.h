#pragma once

#include <QString>
#include <optional>

struct amqp_connection_state_t_;
struct amqp_socket_t_;

namespace gs {

// How the display speaks to its broker: TLS when the connect answer names
// the port every managed broker serves "amqps" on, or always, or never (a
// lab's broker).
enum class BrokerTlsMode { automatic, on, off };

// "auto", "on" or "off"; nothing for any other text.
std::optional<BrokerTlsMode> brokerTlsModeOf(const QString &text);
// Whether a link to `port` is encrypted under `mode`. With "on", or on the
// TLS port, there is no fallback to a clear link.
bool brokerUsesTls(BrokerTlsMode mode, int port);
constexpr int kAmqpsPort = 5671;

// A TLS socket for `connection` that verifies the broker's chain against the
// system's authorities plus those of `caFile` (empty: the system's alone),
// and that the certificate names `host` (a DNS name or an IP address among
// its subject alternative names), with TLS 1.2 at least. Throws AmqpError
// when it cannot be set up.
class AmqpTlsSocket {
public:
    AmqpTlsSocket(amqp_connection_state_t_ *connection, const QString &host, const QString &caFile);
    ~AmqpTlsSocket();
    AmqpTlsSocket(const AmqpTlsSocket &) = delete;
    AmqpTlsSocket &operator=(const AmqpTlsSocket &) = delete;

    amqp_socket_t_ *socket() const { return m_socket; }
    // Why the handshake was refused, in OpenSSL's words ("certificate has
    // expired", "hostname mismatch"…), for a failed open with `status`.
    QString failureReason(int status) const;

private:
    amqp_socket_t_ *m_socket = nullptr;
    // Set by the verification during the handshake.
    struct Verdict;
    Verdict *m_verdict = nullptr;
};

} // namespace gs
