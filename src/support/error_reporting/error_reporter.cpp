/*
 * Turns errors into event reports and posts them one at a time to the address derived from a DSN.
 * `captureException` reduces an exception to type, masked text and stack frames, and
 * `captureEvent` adds the common fields and the breadcrumb trail; the serialised envelope then
 * goes into a bounded queue that `pump` drains. `init` must come first, since both capture methods
 * return at once while no DSN has been parsed. Queue, breadcrumbs and sending flag have no lock,
 * and the network manager belongs to the thread that created it, so calls belong on the thread
 * that ran `init`.
 */
#include "error_reporter.h"

#include "input_limits.h"

#include "app_error.h"
#include "rest/mask.h"
#include "utils/clock.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <cxxabi.h>
#include <typeinfo>

namespace gs {

using OJson = nlohmann::ordered_json;

namespace {

// Cuts the time down to whole milliseconds and writes it in UTC, so the text ends in "Z" whatever
// the local time zone.
QString isoTime(SystemTime t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Rethrowing is the way to reach the object behind an exception_ptr; `typeid` on the caught
// reference then gives the dynamic type, not std::exception. `error` must hold an exception, as
// rethrowing an empty pointer is undefined.
QString typeNameOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        const char *raw = typeid(e).name();
        int status = 0;
        // Demangling returns a malloc'ed buffer, hence the `free`, or null on failure, in which
        // case the raw name is used.
        char *d = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
        QString name = QString::fromLatin1(d ? d : raw);
        std::free(d);
        // Drops the namespaces: "gs::FigmaError" is reported as "FigmaError".
        const int colon = name.lastIndexOf(QStringLiteral("::"));
        return colon >= 0 ? name.mid(colon + 2) : name;
    } catch (...) {
    }
    return QStringLiteral("UnknownError");
}

} // namespace

// Splits the path at its last slash: "/base/42" gives project "42" and the envelope path
// "/base/api/42/envelope/". A path that is empty or ends in a slash leaves no project and is
// refused. The key is left out of the envelope URL, because `pump` sends it in a header.
std::optional<ErrorReporterDsn> ErrorReporterDsn::parse(const QString &dsn)
{
    const QUrl url(dsn, QUrl::StrictMode);
    if (!url.isValid() || url.userName().isEmpty() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    QString path = url.path();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString project = path.mid(slash + 1);
    if (project.isEmpty())
        return std::nullopt;
    ErrorReporterDsn out;
    out.publicKey = url.userName();
    out.projectId = project;
    QUrl envelope;
    envelope.setScheme(url.scheme());
    envelope.setHost(url.host());
    // QUrl reports -1 when no port was written; the scheme's default then applies.
    if (url.port() != -1)
        envelope.setPort(url.port());
    envelope.setPath(path.left(slash) + QStringLiteral("/api/") + project + QStringLiteral("/envelope/"));
    out.envelopeUrl = envelope;
    return out;
}

// Defined here, where QNetworkAccessManager is a complete type: the header only forward-declares
// it, and the unique_ptr needs the full type to delete it.
ErrorReporter::ErrorReporter() = default;
ErrorReporter::~ErrorReporter() = default;

// May be called again: options and DSN are replaced while an existing manager is kept. An empty or
// unparsable DSN leaves `m_dsn` unset, which is what disables reporting.
void ErrorReporter::init(const ErrorReporterOptions &options)
{
    m_options = options;
    m_dsn = options.dsn.isEmpty() ? std::nullopt : ErrorReporterDsn::parse(options.dsn);
    if (m_dsn && !m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
}

OJson ErrorReporter::framesFromTrace(const QString &stackTrace)
{
    // Lines look like " 3# gs::Foo::bar() in /path/lib.so" or "at file:line".
    static const QRegularExpression line(QStringLiteral(R"(^\s*\d+#\s*(.*?)(?:\s+at\s+(\S+):(\d+))?(?:\s+in\s+(\S+))?\s*$)"));
    OJson frames = OJson::array();
    const QStringList lines = stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Walks the trace backwards, because it lists the innermost call first and the result must
    // start with the outermost. Lines that do not fit the pattern are skipped.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const auto m = line.match(*it);
        if (!m.hasMatch())
            continue;
        OJson frame = OJson::object();
        // For " 3# gs::Foo::bar() in /path/lib.so" group 1 is "gs::Foo::bar()" and group 4
        // "/path/lib.so"; groups 2 and 3 stay empty, so the frame gets no file or line number.
        const QString function = m.captured(1).trimmed();
        frame["function"] = function.isEmpty() ? "<unknown>" : function.toStdString();
        if (!m.captured(2).isEmpty()) {
            frame["filename"] = m.captured(2).toStdString();
            frame["lineno"] = m.captured(3).toInt();
        }
        if (!m.captured(4).isEmpty())
            frame["package"] = m.captured(4).toStdString();
        frame["in_app"] = function.startsWith(QStringLiteral("gs::"));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Builds just the exception part and leaves id, time, environment and breadcrumbs to
// `captureEvent`. Failures while building the report are swallowed, so that reporting an error
// cannot raise another.
void ErrorReporter::captureException(std::exception_ptr error, const QString &stackTrace, const OJson &mechanism)
{
    if (!isEnabled())
        return;
    try {
        OJson value = OJson::object();
        value["type"] = typeNameOf(error).toStdString();
        // An error may quote the outside value it refused: a report stays
        // small whatever the peer sent.
        const QString text = errorText(error);
        value["value"] = maskBodyText(cutForLog(text, text.toUtf8())).toStdString();
        value["mechanism"] = mechanism.is_object() ? mechanism : OJson{{"type", "generic"}, {"handled", false}};
        // A trace passed by the caller wins; otherwise the one that `errorStackTrace` finds for
        // the error is used. Without a single recognised frame the "stacktrace" key is left out.
        const OJson frames = framesFromTrace(stackTrace.isEmpty() ? errorStackTrace(error) : stackTrace);
        if (!frames.empty())
            value["stacktrace"] = OJson{{"frames", frames}};
        OJson event = OJson::object();
        event["level"] = "error";
        event["exception"] = OJson{{"values", OJson::array({value})}};
        captureEvent(std::move(event));
    } catch (...) {
    }
}

// Does not check `isEnabled`, so the trail also grows before `init`. Entries stay after a report
// is queued, and successive reports can carry the same ones. The 51st entry pushes out the oldest.
void ErrorReporter::addBreadcrumb(const QString &category, const QString &message, const OJson &data)
{
    OJson crumb = OJson::object();
    crumb["timestamp"] = isoTime(clock().now()).toStdString();
    crumb["category"] = category.toStdString();
    crumb["message"] = message.toStdString();
    if (category == QLatin1String("navigation"))
        crumb["type"] = "navigation";
    if (!data.is_null())
        crumb["data"] = data;
    m_breadcrumbs.push_back(std::move(crumb));
    while (int(m_breadcrumbs.size()) > kMaxBreadcrumbs)
        m_breadcrumbs.erase(m_breadcrumbs.begin());
}

void ErrorReporter::captureEvent(OJson event)
{
    if (!isEnabled())
        return;
    try {
        // The draw lies in [0, 1), so a rate of 0.25 keeps about a quarter of the events and 0
        // drops them all; at 1.0 or more no number is drawn.
        if (m_options.sampleRate < 1.0 && QRandomGenerator::global()->generateDouble() >= m_options.sampleRate)
            return;
        OJson full = OJson::object();
        full["event_id"] = QUuid::createUuid().toString(QUuid::Id128).toStdString();
        full["timestamp"] = isoTime(clock().now()).toStdString();
        full["platform"] = "native";
        full["level"] = "error";
        if (!m_options.release.isEmpty())
            full["release"] = m_options.release.toStdString();
        full["environment"] = m_options.environment.toStdString();
        full["contexts"] = OJson{{"os", OJson{{"name", QSysInfo::productType().toStdString()},
                                               {"version", QSysInfo::productVersion().toStdString()}}}};
        // The event's own keys replace the defaults set above, for example a different "level".
        // "contexts" is merged one entry deep instead, so an event that adds a context keeps the
        // "os" entry unless it brings its own.
        for (auto it = event.begin(); it != event.end(); ++it) {
            if (it.key() == "contexts" && it.value().is_object()) {
                for (auto c = it.value().begin(); c != it.value().end(); ++c)
                    full["contexts"][c.key()] = c.value();
            } else {
                full[it.key()] = it.value();
            }
        }
        // Set after the merge, so a non-empty trail replaces any "breadcrumbs" the event carried.
        if (!m_breadcrumbs.empty())
            full["breadcrumbs"] = OJson{{"values", m_breadcrumbs}};
        if (m_queue.size() >= kMaxQueued) {
            // Under a storm of failures keep the newest reports.
            m_queue.pop_front();
            ++m_dropped;
        }
        // Serialised now rather than when sent, so later breadcrumbs do not change a waiting
        // report, and "sent_at" holds the time of queueing.
        m_queue.push_back(envelope(full));
        pump();
    } catch (...) {
    }
}

// Three lines: envelope header, item header, payload. `length` counts the payload's UTF-8 bytes,
// not characters, and must match exactly what is written; `dump()` without an indent keeps each
// JSON text on one line.
QByteArray ErrorReporter::envelope(const OJson &event) const
{
    const std::string payload = event.dump();
    OJson header = OJson::object();
    if (event.contains("event_id"))
        header["event_id"] = event["event_id"];
    header["sent_at"] = isoTime(clock().now()).toStdString();
    OJson item = OJson{{"type", "event"}, {"length", payload.size()}};
    QByteArray out = QByteArray::fromStdString(header.dump());
    out += '\n';
    out += QByteArray::fromStdString(item.dump());
    out += '\n';
    out += QByteArray::fromStdString(payload);
    out += '\n';
    return out;
}

// Sends the front report unless one is already under way. `m_sending` is the whole guard: it is
// set before the post and cleared in the finished handler, which calls `pump` again until the
// queue is empty.
void ErrorReporter::pump()
{
    if (m_sending || m_queue.empty() || !m_dsn || !m_manager)
        return;
    m_sending = true;
    QNetworkRequest request(m_dsn->envelopeUrl);
    // Gives up after 30 seconds without progress; otherwise a silent server would keep `m_sending`
    // set and hold back every later report.
    request.setTransferTimeout(30000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-sentry-envelope"));
    request.setRawHeader("X-Sentry-Auth", QStringLiteral("Sentry sentry_version=7, sentry_client=guest-screen/1, sentry_key=%1")
                                               .arg(m_dsn->publicKey)
                                               .toLatin1());
    QNetworkReply *reply = m_manager->post(request, m_queue.front());
    // Removed as soon as it is posted, so the report in flight does not count towards `kMaxQueued`
    // and is not sent again, whatever the outcome.
    m_queue.pop_front();
    // `finished` is emitted after errors and timeouts too, so a failed send does not stop the
    // queue. The reply must not be deleted directly inside its own signal, hence `deleteLater`.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply]() {
        reply->deleteLater();
        m_sending = false;
        pump();
    });
}

} // namespace gs
