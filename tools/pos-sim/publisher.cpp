/*
 * Delivers JSON messages to displays through an AMQP broker, each display and component pair
 * having its own exchange. A publish opens the connection if none is held, opens channel 1,
 * confirms that the exchange exists, sends the body and closes the channel again. The connection
 * is kept between messages; a refusal that closes only the channel leaves it open, while other
 * failures while publishing drop it so that the next publish connects anew. Nothing here locks,
 * and every message uses channel 1, so calls on one object must not overlap. The envelope builders
 * and the clock helper touch no connection.
 */
#include "publisher.h"

#include <amqp.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>
#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace possim {

namespace {

amqp_connection_state_t conn(void *p)
{
    return static_cast<amqp_connection_state_t>(p);
}

// The broker refused one step and closed only the channel: the connection
// goes on serving the next message.
struct ChannelRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a broker reply into an exception whose type tells publishRaw whether the connection can be
// kept: ChannelRefused keeps it, a plain runtime_error drops it.
void check(amqp_connection_state_t c, amqp_rpc_reply_t reply, const char *doing)
{
    if (reply.reply_type == AMQP_RESPONSE_NORMAL)
        return;
    if (reply.reply_type == AMQP_RESPONSE_SERVER_EXCEPTION && reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
        auto *m = static_cast<amqp_channel_close_t *>(reply.reply.decoded);
        // The reply text is counted bytes without a terminating null, hence the explicit length.
        const std::string text(static_cast<char *>(m->reply_text.bytes), m->reply_text.len);
        // The broker's close must be acknowledged before channel 1 can be opened again on this
        // connection. If the acknowledgement cannot be sent, the connection itself counts as lost.
        amqp_channel_close_ok_t ok{};
        if (amqp_send_method(c, 1, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok) == AMQP_STATUS_OK)
            throw ChannelRefused(std::string(doing) + ": " + text);
        throw std::runtime_error(std::string(doing) + ": " + text);
    }
    throw std::runtime_error(std::string(doing) + " failed");
}

} // namespace

Publisher::~Publisher()
{
    disconnect();
}

// Does nothing while a connection is held. Failures throw with m_conn still null, so a later call
// starts from scratch.
void Publisher::connect()
{
    if (m_conn)
        return;
    amqp_connection_state_t c = amqp_new_connection();
    amqp_socket_t *socket = nullptr;
    if (!m_broker.caFile.empty()) {
        socket = amqp_ssl_socket_new(c);
        if (socket && (amqp_ssl_socket_set_cacert(socket, m_broker.caFile.c_str()) != AMQP_STATUS_OK
                       || amqp_ssl_socket_set_ssl_versions(socket, AMQP_TLSv1_2, AMQP_TLSvLATEST) != AMQP_STATUS_OK)) {
            // Destroying the connection frees its socket too, so each error path needs only this
            // call.
            amqp_destroy_connection(c);
            throw std::runtime_error("cannot set up TLS with " + m_broker.caFile);
        }
        if (socket) {
            amqp_ssl_socket_set_verify_peer(socket, 1);
            // rabbitmq-c's name check knows DNS names only; OpenSSL's knows
            // addresses too.
            amqp_ssl_socket_set_verify_hostname(socket, 0);
            auto *context = static_cast<SSL_CTX *>(amqp_ssl_socket_get_context(socket));
            X509_VERIFY_PARAM *param = SSL_CTX_get0_param(context);
            in6_addr any{};
            const bool address = inet_pton(AF_INET, m_broker.host.c_str(), &any) == 1 || inet_pton(AF_INET6, m_broker.host.c_str(), &any) == 1;
            if (address)
                X509_VERIFY_PARAM_set1_ip_asc(param, m_broker.host.c_str());
            else
                X509_VERIFY_PARAM_set1_host(param, m_broker.host.c_str(), m_broker.host.size());
        }
    } else {
        socket = amqp_tcp_socket_new(c);
    }
    struct timeval timeout {5, 0};
    if (!socket || amqp_socket_open_noblock(socket, m_broker.host.c_str(), m_broker.port, &timeout) != AMQP_STATUS_OK) {
        amqp_destroy_connection(c);
        throw std::runtime_error("cannot reach the broker at " + m_broker.host + ":" + std::to_string(m_broker.port));
    }
    // The zero after the frame size turns heartbeats off, so a connection may sit idle between
    // messages without being serviced.
    const amqp_rpc_reply_t login = amqp_login(c, m_broker.vhost.c_str(), 0, 131072, 0, AMQP_SASL_METHOD_PLAIN, m_broker.user.c_str(),
                                              m_broker.password.c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        amqp_destroy_connection(c);
        throw std::runtime_error("broker refused the login");
    }
    // Stored only after the login succeeded: a non-null m_conn means a logged-in connection.
    m_conn = c;
}

void Publisher::disconnect()
{
    if (!m_conn)
        return;
    amqp_connection_close(conn(m_conn), AMQP_REPLY_SUCCESS);
    amqp_destroy_connection(conn(m_conn));
    // Makes a second call harmless and lets connect() open a new connection.
    m_conn = nullptr;
}

void Publisher::publish(const std::string &displayId, const std::string &componentKey, const nlohmann::ordered_json &envelope)
{
    publishRaw(displayId, componentKey, envelope.dump());
}

void Publisher::publishRaw(const std::string &displayId, const std::string &componentKey, const std::string &body)
{
    connect();
    amqp_connection_state_t c = conn(m_conn);
    // Display "d1" and component "order" give "d1-order". The same string is the routing key
    // below, so the display's queue must be bound with it.
    const std::string exchange = displayId + "-" + componentKey;
    // A fresh channel per message: a refused publish closes only its channel.
    amqp_channel_open(c, 1);
    try {
        check(c, amqp_get_rpc_reply(c), "opening a channel");
        // Passive: the display owns the exchange; publishing before it exists is an error here.
        amqp_exchange_declare(c, 1, amqp_cstring_bytes(exchange.c_str()), amqp_cstring_bytes("direct"), 1, 0, 0, 0, amqp_empty_table);
        check(c, amqp_get_rpc_reply(c), ("the display's exchange " + exchange).c_str());
        amqp_bytes_t bytes{body.size(), const_cast<char *>(body.data())};
        amqp_basic_properties_t props;
        // The flags say which properties are sent; the rest of the struct stays unset and is not
        // read.
        props._flags = AMQP_BASIC_CONTENT_TYPE_FLAG;
        props.content_type = amqp_cstring_bytes("application/json");
        if (amqp_basic_publish(c, 1, amqp_cstring_bytes(exchange.c_str()), amqp_cstring_bytes(exchange.c_str()), 0, 0, &props, bytes) != AMQP_STATUS_OK)
            throw std::runtime_error("publish failed");
        amqp_channel_close(c, 1, AMQP_REPLY_SUCCESS);
    } catch (const ChannelRefused &) {
        // A display that has not declared its exchange (yet, or any more)
        // costs one channel, not a new connection for the next message.
        throw;
    } catch (...) {
        disconnect();
        throw;
    }
}

nlohmann::ordered_json Publisher::contextEnvelope(const std::string &displayId, const std::string &componentKey,
                                                  const nlohmann::ordered_json &context, const std::string &createdAt)
{
    nlohmann::ordered_json data = {{"id", "task-" + std::to_string(std::rand())},
                                   {"terminal_id", displayId},
                                   {"component_key", componentKey},
                                   {"relative_expiration", 60},
                                   {"method", "gs_update_context"},
                                   {"payload", context}};
    // Without a creation time the key is left out altogether, not sent empty.
    if (!createdAt.empty())
        data["created_at"] = createdAt;
    return {{"method", "create_task"}, {"data", data}};
}

nlohmann::ordered_json Publisher::configEnvelope(const std::string &displayId, const std::string &componentKey, const nlohmann::ordered_json &config)
{
    // The component goes under "key" here, whereas a task carries it as "component_key".
    return {{"method", "update_config"}, {"data", {{"terminal_id", displayId}, {"key", componentKey}, {"data", config}}}};
}

// UTC time shifted by offsetMs, where a negative offset gives a past time.
std::string Publisher::nowIso(long long offsetMs)
{
    using namespace std::chrono;
    const auto now = system_clock::now() + milliseconds(offsetMs);
    const auto us = duration_cast<microseconds>(now.time_since_epoch()).count();
    // Seconds and fraction come from the same microsecond count, so they cannot disagree: 5000042
    // gives second 5 and fraction 42, padded to "1970-01-01T00:00:05.000042Z".
    const std::time_t seconds = std::time_t(us / 1000000);
    std::tm tm {};
    gmtime_r(&seconds, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char full[80];
    std::snprintf(full, sizeof full, "%s.%06lldZ", buf, static_cast<long long>(us % 1000000));
    return full;
}

} // namespace possim
