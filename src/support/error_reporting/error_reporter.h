#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <deque>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QNetworkAccessManager;

namespace gs {

struct ErrorReporterOptions {
    QString dsn;
    bool debug = false;
    double sampleRate = 1.0;
    double tracesSampleRate = 1.0;
    QString release;
    QString environment = QStringLiteral("production");
};

// Where and how to send, read from a DSN "<scheme>://<public key>@<host>[/<path>]/<project>".
struct ErrorReporterDsn {
    QUrl envelopeUrl;
    QString publicKey;
    QString projectId;
    static std::optional<ErrorReporterDsn> parse(const QString &dsn);
};

// Our error-reporting client, speaking the envelope protocol over HTTP.
// Capturing never blocks or throws; events wait in a bounded queue and are
// sent one at a time. Without a DSN it does nothing.
class ErrorReporter {
public:
    static constexpr std::size_t kMaxQueued = 30;
    static constexpr int kMaxBreadcrumbs = 50;

    ErrorReporter();
    ~ErrorReporter();

    void init(const ErrorReporterOptions &options);
    bool isEnabled() const { return m_dsn.has_value(); }

    // Reports an error with the trace of where it was raised.
    void captureException(std::exception_ptr error, const QString &stackTrace = {},
                          const nlohmann::ordered_json &mechanism = nullptr);
    // Sends a prepared event; id, time, platform and breadcrumbs are filled in.
    void captureEvent(nlohmann::ordered_json event);
    // Navigation and other trail entries that ride along with the next events.
    void addBreadcrumb(const QString &category, const QString &message, const nlohmann::ordered_json &data = nullptr);
    const nlohmann::ordered_json &breadcrumbs() const { return m_breadcrumbs; }

    // No transaction tracing: there is never an active span to mark.
    bool hasActiveSpan() const { return false; }

    std::size_t queuedCount() const { return m_queue.size(); }
    std::size_t droppedCount() const { return m_dropped; }

    // The envelope text for an event (exposed for tests of the wire form).
    QByteArray envelope(const nlohmann::ordered_json &event) const;
    // Stack frames in the order the protocol expects (outermost call first).
    static nlohmann::ordered_json framesFromTrace(const QString &stackTrace);

private:
    void pump();

    std::optional<ErrorReporterDsn> m_dsn;
    ErrorReporterOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::deque<QByteArray> m_queue;
    bool m_sending = false;
    std::size_t m_dropped = 0;
    nlohmann::ordered_json m_breadcrumbs = nlohmann::ordered_json::array();
};

} // namespace gs
