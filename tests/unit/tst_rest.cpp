// HTTP clients, interceptors, the request pipeline and failure reports,
// against a real server on loopback.
#include "http_test_server.h"
#include "test_support.h"

#include "api/failed_request_interceptor.h"
#include "api/request.h"
#include "composition.h"
#include "error_reporting/error_reporter.h"
#include "input_limits.h"
#include "models/errors.h"
#include "rest/http_client_builder.h"
#include "rest/mask.h"
#include "rest/slow_requests.h"
#include "tools/navigator.h"

#include <QTcpServer>

using namespace gs;

namespace {

// Lets tokenRule choose whether a token is stored and counts the calls to clearApp, so a cleared
// session shows up as a number and nothing is really cleared.
struct FakeAuth : AuthSession {
    bool token = true;
    int cleared = 0;
    bool isContainsToken() const override { return token; }
    void clearApp() override { ++cleared; }
};

// The arguments are taken by value because the coroutine goes on after the caller's expression has
// ended: callers pass temporaries such as base + "/ok", and a reference to one would dangle once
// the fetch suspends. A failed fetch throws HttpFailure out of the co_await, so whoever awaits
// this gets the exception and no Json.
QCoro::Task<Json> getJson(std::shared_ptr<HttpClient> client, QString url)
{
    HttpRequest request;
    request.url = QUrl(url);
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return response.data();
}

// Sends the request and blocks until it has ended. A failed request comes back as details and does
// not throw, so the tests look at networkError, requestException and error to see which way it
// failed.
template<class T>
ResponseDetails<T> sendAndWait(const std::shared_ptr<Request<T>> &request)
{
    return gs::waitFor(request->send());
}

} // namespace

// One loopback server serves the whole run, while the client is made anew for each test. The slots
// ending in _data supply the rows for the slot of the same name, which Qt Test runs once per row.
class TstRest : public QObject {
    Q_OBJECT

    test::HttpTestServer m_server;
    std::shared_ptr<HttpClient> m_client;

    // The 400 ms limit is well under the 1500 ms that /slow takes, so a plain request to /slow
    // times out. Tests that create a Fixture and use m_client call this again afterwards, so that
    // their client is built while the fixture exists.
    void resetClient()
    {
        m_client = HttpClientBuilder::instanceClient({}, [](HttpRequest &r) { r.setHeader("X-App", "guest-screen"); });
        m_client->setTimeout(std::chrono::milliseconds(400));
    }

private Q_SLOTS:
    void initTestCase()
    {
        auto &s = m_server.server;
        s.Get("/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content(R"({"a":1})", "application/json"); });
        s.Get("/list", [](const httplib::Request &, httplib::Response &res) { res.set_content(R"([{"a":1},{"b":2}])", "application/json"); });
        s.Get("/numbers", [](const httplib::Request &, httplib::Response &res) { res.set_content("[1,{\"a\":2}]", "application/json"); });
        // 1500 ms lies between the two time-outs in use: over the 400 ms of resetClient, so
        // pipelineOutcomes sees a time-out, and under the 5 s of cancelIsSilent, where the request
        // must still be running when it is cancelled. Changing one of the three means checking the
        // others.
        s.Get("/slow", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("{}", "application/json");
        });
        // The caller writes the failure into the URL: status is required, body is percent-encoded,
        // type defaults to JSON. For example status=404&body=%7B%22error%22%3A%22nf%22%7D answers
        // 404 with {"error":"nf"}.
        s.Get("/fail", [](const httplib::Request &req, httplib::Response &res) {
            res.status = std::stoi(req.get_param_value("status"));
            res.set_content(req.get_param_value("body"), req.has_param("type") ? req.get_param_value("type").c_str() : "application/json");
        });
        s.Post("/token", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"access_token":"AT-secret-1","refresh_token":"RT-secret-2","expires_in":300})", "application/json");
        });
        // The path follows from the DSN in envelopeReachesServer, whose project part is 42. The
        // auth header is stored as a first line before the body, so that test finds the header at
        // index 0 and the envelope's own lines from index 1 on.
        s.Post("/api/42/envelope/", [this](const httplib::Request &req, httplib::Response &res) {
            m_server.record(req.get_header_value("X-Sentry-Auth") + "\n" + req.body);
            res.set_content("{}", "application/json");
        });
        // The routes are registered before the start, because the server's threads read the route
        // table while they handle requests.
        m_server.start();
    }

    void cleanupTestCase() { m_server.stop(); }

    // Qt Test calls this before each test function and each data row, so a time-out changed by one
    // test, as in cancelIsSilent, does not carry over to the next.
    void init() { resetClient(); }

    void mapperTable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("displayText");
        QTest::addColumn<QString>("key");
        const QString unknown = RequestTexts::errorUnknown();
        // An error made of spaces counts as missing, so detail supplies the text. Without an
        // error_code the key is the whole body in the unquoted log form; the three spaces after
        // "error:" are the separator plus the two spaces of the value.
        QTest::newRow("blank error, detail") << QByteArray(R"({"error":"  ","detail":"Нет терминала"})") << "Нет терминала"
                                             << R"({error:   , detail: Нет терминала})";
        QTest::newRow("error_code and error") << QByteArray(R"({"error_code":"E42","error":"Плохой код"})") << "Плохой код" << "E42";
        QTest::newRow("text body") << QByteArray("Bad Gateway") << unknown << "Bad Gateway";
        // A number is not accepted as display text, so the unknown-error text is shown, but the
        // body still serves as the key.
        QTest::newRow("numeric error") << QByteArray(R"({"error":5})") << unknown << "{error: 5}";
        QTest::newRow("null error_code") << QByteArray(R"({"error_code":null,"detail":"x"})") << "x" << "null";
        QTest::newRow("no body") << QByteArray() << unknown << "null";
    }

    void mapperTable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, displayText);
        QFETCH(QString, key);
        HttpResponse response;
        response.statusCode = 400;
        response.body = body;
        const RequestException e = RequestExceptionMapper().instanceException(response);
        QCOMPARE(e.displayText(), displayText);
        // An absent key is compared as the text null, which is also how toString is expected to
        // print it.
        QCOMPARE(e.key().value_or(QStringLiteral("null")), key);
        QCOMPARE(e.toString(), QStringLiteral("RequestException displayText[%1] key[%2]").arg(displayText, key));
    }

    // Each block sends one request with a different outcome and checks which callbacks ran and
    // which alert was logged. The fixture and its log are shared by the blocks, so a search of the
    // log also sees what earlier blocks wrote.
    void pipelineOutcomes()
    {
        test::Fixture f;
        resetClient();
        auto client = m_client;
        const QString base = m_server.url();

        // Success: data, onResponse, onFinish, nothing displayed.
        {
            // One list collects the entries of several callbacks, so comparing it checks their
            // order as well as which of them ran: the data comes before the finish.
            QStringList calls;
            auto request = Request<Json>::create([client, base] { return getJson(client, base + "/ok"); }, requestOutlets());
            request->onResponse([&](const Json &j) { calls << QString::fromStdString(j.dump()); });
            request->onFinish([&](const auto &) { calls << "finish"; });
            request->onFinishWithError([&](const auto &) { calls << "error"; });
            const auto d = sendAndWait(request);
            QVERIFY(!d.isErrorResponse);
            QCOMPARE(calls, (QStringList{R"({"a":1})", "finish"}));
            // The flag is true after a success as well, so it does not prove that an alert was
            // shown. The empty flushbar text is what shows that nothing was displayed.
            QVERIFY(request->isErrorDisplayed());
            QCOMPARE(registry().get<ToolsFlushbar>().lastText(), QString());
        }
        // Time-out: network error, connection alert text, then the failure callbacks.
        {
            QStringList calls;
            auto request = Request<Json>::create([client, base] { return getJson(client, base + "/slow"); }, requestOutlets());
            request->onFinishWithError([&](const auto &d) { calls << (d.networkError ? "network" : "other"); });
            const auto d = sendAndWait(request);
            QVERIFY(d.networkError && d.isErrorResponse);
            QVERIFY(d.networkError->text.contains("connectionTimeout"));
            QCOMPARE(calls, QStringList{"network"});
            QVERIFY(f.logged("displayError " + RequestTexts::errorConnection()));
        }
        // 404 with the caller's own handler: only that handler runs, no default alert.
        {
            QStringList calls;
            auto request = Request<Json>::create([client, base] { return getJson(client, base + "/fail?status=404&body=%7B%22error%22%3A%22nf%22%7D"); }, requestOutlets());
            request->onErrorApi([&](const RequestException &e) { calls << "404:" + e.displayText(); });
            // The time-out block has already logged a displayError line in this fixture, so asking
            // whether one exists would always say yes. Comparing the count before and after shows
            // that this request added none.
            const int before = int(f.messages().filter("displayError").size());
            const auto d = sendAndWait(request);
            QVERIFY(d.requestException);
            QCOMPARE(calls, QStringList{"404:nf"});
            QCOMPARE(int(f.messages().filter("displayError").size()), before);
        }
        // A non-404 API error skips the 404 handler and reaches the default alert.
        {
            QStringList calls;
            auto request = Request<Json>::create([client, base] { return getJson(client, base + "/fail?status=500&body=%7B%22error%22%3A%22down%22%7D"); }, requestOutlets());
            request->onErrorApi([&](const RequestException &) { calls << "404"; });
            sendAndWait(request);
            QVERIFY(calls.isEmpty());
            QVERIFY(f.logged("displayError down"));
        }
        // A numeric error_code cannot be mapped: the internal-error path and the unknown-error alert.
        {
            // The body is {"error_code":7}. Mapping it fails inside the pipeline, so the details
            // carry error and no requestException, although the server did answer with status 400.
            auto request = Request<Json>::create([client, base] { return getJson(client, base + "/fail?status=400&body=%7B%22error_code%22%3A7%7D"); }, requestOutlets());
            const auto d = sendAndWait(request);
            QVERIFY(d.error && !d.requestException);
            QVERIFY(f.logged("RequestBase catchInternalError"));
            QVERIFY(f.logged("displayError " + RequestTexts::errorUnknown()));
        }
        // A body that cannot be read as the expected type is a failure, never a success.
        {
            // The captures live in the lambda object and not in the coroutine's frame, so a copy
            // of the lambda has to stay alive until the operation ends. The /list answer is a
            // valid array with status 200; only the type check turns it into a failure, and that
            // is reported as networkError.
            auto op = [client, base]() -> QCoro::Task<int> {
                const Json j = co_await getJson(client, base + "/list");
                if (!j.is_number())
                    throw ResponseDecodeError("not a number");
                co_return j.get<int>();
            };
            auto request = Request<int>::create(op, requestOutlets(), {true, false});
            bool responded = false;
            request->onResponse([&](const int &) { responded = true; });
            const auto d = sendAndWait(request);
            QVERIFY(!responded && d.networkError);
        }
    }

    void cancelIsSilent()
    {
        test::Fixture f;
        resetClient();
        auto client = m_client;
        const QString base = m_server.url();
        // Raised above the 1500 ms of /slow so that the cancel ends the request. With the usual
        // 400 ms a time-out could end it first and raise an alert.
        client->setTimeout(std::chrono::seconds(5));
        QStringList calls;
        auto request = Request<Json>::create([client, base] { return getJson(client, base + "/slow"); }, requestOutlets());
        request->withProgressDialog();
        request->onResponse([&](const Json &) { calls << "response"; });
        request->onFinishWithError([&](const auto &) { calls << "error"; });
        request->onFinish([&](const auto &) { calls << "finish"; });
        // The task is kept and not awaited yet, because the cancel must come while the request is
        // running. The progress entry is expected as soon as send returns, before any event is
        // served.
        auto task = request->send();
        auto &progress = registry().get<ToolsProgressIndicator>();
        QCOMPARE(int(progress.entries().size()), 1);
        progress.cancel();
        const auto d = gs::waitFor(std::move(task));
        // A cancelled request runs none of the callbacks, not even onFinish. Only the returned
        // details tell of it, through the text of error.
        QVERIFY(calls.isEmpty());
        QCOMPARE(d.error->text, QStringLiteral("Was Skip"));
        QVERIFY(!f.logged("displayError"));
        // The progress entry may outlive the request for a short time measured on the fixture's
        // clock, so the clock is moved 100 ms before the list has to be empty.
        f.clock->advance(Millis(100));
        QVERIFY(progress.entries().empty());
    }

    void tokenRule_data()
    {
        QTest::addColumn<bool>("autoCatch");
        QTest::addColumn<bool>("hasToken");
        QTest::addColumn<int>("cleared");
        // The session is cleared only when both conditions hold; each of the other rows drops one
        // of them.
        QTest::newRow("token stored") << true << true << 1;
        QTest::newRow("rule off") << false << true << 0;
        QTest::newRow("no token") << true << false << 0;
    }

    void tokenRule()
    {
        QFETCH(bool, autoCatch);
        QFETCH(bool, hasToken);
        QFETCH(int, cleared);
        test::Fixture f;
        resetClient();
        auto auth = std::make_shared<FakeAuth>();
        auth->token = hasToken;
        // The test keeps its own pointer to the session it registers, so it can read the counter
        // after the request has ended.
        registry().registerSingleton<AuthSession>(auth);
        auto client = m_client;
        const QString base = m_server.url();
        auto request = Request<Json>::create([client, base] { return getJson(client, base + "/fail?status=401&body=%7B%22detail%22%3A%22expired%22%7D"); },
                                             requestOutlets(), {autoCatch, true});
        const auto d = sendAndWait(request);
        QVERIFY(d.requestException);
        QCOMPARE(auth->cleared, cleared);
        // The alert with the authorisation title has to appear exactly when the session was
        // cleared. The text from the response itself is shown in each row, whether or not the rule
        // applied.
        QCOMPARE(f.logged("displayError " + RequestTexts::authErrorTitle()), cleared == 1);
        QVERIFY(f.logged("displayError expired"));
    }

    // Sends secrets through a request header, a form body and a response body, then checks that
    // the log lines hide them and still have their exact compact form.
    void compactLogLines()
    {
        test::Fixture f;
        auto client = HttpClientBuilder::instanceClient({}, [](HttpRequest &r) { r.setHeader("Authorization", "Bearer AT-secret-0"); });
        const QString base = m_server.url();

        HttpRequest post;
        post.method = "POST";
        post.url = QUrl(base + "/token");
        post.formBody = FormFields{{"grant_type", "password"}, {"username", "u"}, {"password", "pw-secret-3"}};
        gs::waitFor(client->fetch(post));
        gs::waitFor(getJson(client, base + "/list"));
        gs::waitFor(getJson(client, base + "/numbers"));
        try {
            gs::waitFor(getJson(client, base + "/fail?status=503&body=%7B%22error%22%3A%22busy%22%7D"));
            // QFAIL returns from the test, so a 503 that does not throw ends it here and the log
            // checks below are not reached.
            QFAIL("expected a failure");
        } catch (const HttpFailure &failure) {
            QVERIFY(failure.response());
        }

        const QStringList lines = f.messages();
        for (const QString &line : lines) {
            // The search uses prefixes without the final digit, so AT-secret catches both the
            // header's AT-secret-0 and the response's AT-secret-1.
            for (const char *secret : {"AT-secret", "RT-secret", "pw-secret"})
                QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
        }
        const QString uri = base + "/token";
        // The form fields are logged as JSON in the order they were given, with the password
        // masked and the other values left readable.
        QCOMPARE(lines.filter("Request => [POST " + uri + "]").first(),
                 "Request => [POST " + uri + "] headers[{Authorization: Bearer ***}] "
                 R"(data[{"grant_type":"password","username":"u","password":"***"}])");
        const QString tokenLine = lines.filter("Request <= [POST " + uri + "] code[200]").first();
        // Content-type may be the last header or be followed by others, so either ending is
        // accepted.
        QVERIFY2(tokenLine.contains("content-type: application/json; ") || tokenLine.contains("content-type: application/json]"), qPrintable(tokenLine));
        QVERIFY(tokenLine.endsWith(R"(data[{access_token: ***, refresh_token: ***, expires_in: 300}])"));
        // A list made up of objects is logged as JSON with its quotes. The next check covers a
        // list that also holds a plain number, which is logged in the unquoted form with spaces:
        // [1, {a: 2}].
        QVERIFY(lines.filter("Request <= [GET " + base + "/list]").first().endsWith(R"(data[[{"a":1},{"b":2}]])"));
        QVERIFY(lines.filter("Request <= [GET " + base + "/numbers]").first().endsWith("data[[1, {a: 2}]]"));
        const QString failLine = lines.filter("ERROR 503").first();
        QVERIFY2(failLine.startsWith("Request <= [GET " + base + "/fail?status=503"), qPrintable(failLine));
        QVERIFY(failLine.contains("headers[{Authorization: Bearer ***}]"));
        QVERIFY(failLine.endsWith("code[503] data[{error: busy}]"));
    }

    void networkFailureLine()
    {
        test::Fixture f;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Listening briefly gets a free port from the system. The number has to be read before
        // close, since a closed server reports port 0; after that nothing listens there and the
        // connection is refused.
        const quint16 port = closed.serverPort();
        closed.close();
        auto client = HttpClientBuilder::instanceClient({}, {});
        QVERIFY_THROWS_EXCEPTION(HttpFailure, gs::waitFor(getJson(client, QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
        const QString line = f.messages().filter("Exception [HttpFailure]").first();
        QVERIFY2(line.startsWith(QStringLiteral("Request <= [GET http://127.0.0.1:%1/x] headers[{}] Exception [HttpFailure] [HttpFailure [connectionError]").arg(port)),
                 qPrintable(line));
    }

    void slowRequestHook_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<bool>("held");
        // The pattern applied is /OK while the request goes to /ok, so this row also shows that
        // the match ignores case. The delay arrives as text in milliseconds, and text that is not
        // a number, such as 3s, slows nothing.
        QTest::newRow("on, other case") << true << "3000" << true;
        QTest::newRow("flag off") << false << "3000" << false;
        QTest::newRow("delay not a number") << true << "3s" << false;
    }

    void slowRequestHook()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, delay);
        QFETCH(bool, held);
        test::Fixture f;
        resetClient();
        SlowRequests::apply(enabled, QStringLiteral("/OK"), delay);
        auto task = getJson(m_client, m_server.url("/ok"));
        // Either line ends the wait: a held request logs that it was slowed, the others log their
        // response. Waiting for one of them alone would time out in some rows.
        QTRY_VERIFY(f.logged("Request <= [GET") || f.logged("Запрос замедлен!"));
        QCOMPARE(f.logged("Запрос замедлен!"), held);
        QCOMPARE(task.isReady(), !held);
        if (held) {
            // 2999 ms must not release the request and one more must, which makes 3000 exactly. No
            // events are served between these steps, so moving the clock has to finish the task by
            // itself.
            f.clock->advance(Millis(2999));
            QVERIFY(!task.isReady());
            f.clock->advance(Millis(1));
            QVERIFY(task.isReady());
        }
        const Json answer = gs::waitFor(std::move(task));
        QVERIFY(answer["a"] == 1);
        // The hook is set through a static call and is not tied to this test's client, so it is
        // switched off for the requests of later rows and tests.
        SlowRequests::apply(false, {}, {});
    }

    void failedRequestEvent_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentLength");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("hasBodySize");
        // The numeric code is passed over and error_code supplies the tag. The body is 43 bytes
        // long, and the content-length header that says so is what brings body_size into the
        // event.
        QTest::newRow("detail text, numeric code") << QByteArray(R"({"detail":"bad","code":5,"error_code":"E1"})") << "43"
                                                   << QStringList{"error_message=bad", "error_code=E1", "status_code=422"} << true;
        // A detail that is a list gives no error_message tag. An empty length here means that no
        // content-length header is added at all, so body_size is absent.
        QTest::newRow("detail list") << QByteArray(R"({"detail":["x"]})") << "" << QStringList{"status_code=422"} << false;
        // A code that is text does become the error_code tag, while a length that is not a number
        // leaves body_size out.
        QTest::newRow("text code, length not a number") << QByteArray(R"({"code":"C9"})") << "abc" << QStringList{"error_code=C9", "status_code=422"} << false;
    }

    void failedRequestEvent()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentLength);
        QFETCH(QStringList, tags);
        QFETCH(bool, hasBodySize);
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl("https://pos.example/api/v1/terminals/t1/tasks?x=1");
        request.setHeader("Authorization", "Bearer AT-secret");
        request.jsonBody = Json{{"password", "pw"}, {"a", 1}};
        HttpResponse response;
        response.request = request;
        response.statusCode = 422;
        response.body = body;
        if (!contentLength.isEmpty())
            response.headers.append({"content-length", contentLength.toLatin1()});
        HttpFailure failure(HttpFailure::Kind::BadResponse, request, "The request returned an invalid status code of 422.", response);

        // The event is built from a failure put together by hand, so this test needs no server and
        // no reporter.
        const auto event = FailedRequestInterceptor().buildEvent(failure);
        QStringList seen;
        for (auto it = event["tags"].begin(); it != event["tags"].end(); ++it)
            seen << QString::fromStdString(it.key() + "=" + it.value().get<std::string>());
        // The comparison depends on order: error_message is expected before error_code, which is
        // the order of insertion and not of the alphabet.
        QCOMPARE(seen, tags);
        QCOMPARE(event["contexts"]["response"].contains("body_size"), hasBodySize);
        // The exception text keeps the full URL with its query, whereas the request part splits it
        // into url and query_string, and the transaction is the path alone.
        QCOMPARE(event["exception"]["values"][0]["value"].get<std::string>(),
                 std::string("Failed POST https://pos.example/api/v1/terminals/t1/tasks?x=1,  status code: 422"));
        QCOMPARE(event["request"]["url"].get<std::string>(), std::string("https://pos.example/api/v1/terminals/t1/tasks"));
        QCOMPARE(event["request"]["query_string"].get<std::string>(), std::string("x=1"));
        QCOMPARE(event["transaction"].get<std::string>(), std::string("/api/v1/terminals/t1/tasks"));
        const std::string dumped = event.dump();
        QVERIFY(dumped.find("AT-secret") == std::string::npos && dumped.find("\"pw\"") == std::string::npos);
    }

    void bodyLimits_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("kept");
        // The limits are inclusive. The 4000 letters of this row take 8000 bytes in UTF-8 and must
        // still be kept, so a count of bytes would fail it.
        QTest::newRow("small 4000") << int(MaxBodySize::Small) << 4000 << true;
        QTest::newRow("small 4001") << int(MaxBodySize::Small) << 4001 << false;
        QTest::newRow("medium 10000") << int(MaxBodySize::Medium) << 10000 << true;
        QTest::newRow("medium 10001") << int(MaxBodySize::Medium) << 10001 << false;
        QTest::newRow("never") << int(MaxBodySize::Never) << 1 << false;
        QTest::newRow("always") << int(MaxBodySize::Always) << 100000 << true;
    }

    void bodyLimits()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QFETCH(bool, kept);
        // Characters, not bytes: Cyrillic letters take two bytes each.
        QCOMPARE(FailedRequestInterceptor::allows(MaxBodySize(limit), QString(size, QChar(0x0416))), kept);
    }

    // Outside JSON too deep or too wide to walk is refused in one pass, and
    // what refuses it still masks what it can see.
    void outsideJsonShape_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a context") << QByteArray(R"({"order":{"orderItems":[{"primary":{"name":"Суп"}}]}})") << QString();
        QTest::newRow("128 levels") << QByteArray(128, '[') + QByteArray(128, ']') << QString();
        QTest::newRow("129 levels") << QByteArray(129, '[') + QByteArray(129, ']') << "nested over 128 levels";
        QTest::newRow("brackets inside a text") << "[\"" + QByteArray(5000, '[') + "\"]" << QString();
        // The text is ["\" followed by 5000 braces. If the escaped quote were taken for the end of
        // the string, the braces would count as levels and go over 128.
        QTest::newRow("an escaped quote keeps the text open") << "[\"\\\"" + QByteArray(5000, '{') + "\"]" << QString();
        // Depth is judged before the syntax: the leading x already makes the text invalid, yet the
        // reported problem is the nesting.
        QTest::newRow("not JSON at all, deep") << "x" + QByteArray(200, '{') << "nested over 128 levels";
        // Each value is [1,2], so the text holds 19999 commas but only 10000 members. Commas of an
        // inner array must not count towards the object around it.
        QTest::newRow("10000 members") << [] {
            QByteArray b = "{";
            for (int i = 0; i < 10000; ++i)
                b += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":[1,2]";
            return b + "}";
        }() << QString();
        QTest::newRow("10001 members") << [] {
            QByteArray b = "{";
            // The bound is inclusive, so this makes 10001 members, one over the limit.
            for (int i = 0; i <= 10000; ++i)
                b += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":1";
            return b + "}";
        }() << "an object of over 10000 members";
        QTest::newRow("a long array is no object") << "[" + QByteArray("1,").repeated(50000) + "1]" << QString();
    }

    void outsideJsonShape()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        QCOMPARE(jsonShapeProblem(std::string_view(text.constData(), std::size_t(text.size()))).value_or(QString()), problem);
        // Parsing has to fail either for a shape problem or for plain bad syntax. Json::accept
        // gives the second answer independently, and it is asked only in rows where no shape
        // problem is expected.
        QCOMPARE(parseBoundedJson(text).is_discarded(), !problem.isEmpty() || !Json::accept(text.constData()));
        // A peer's answer that cannot be walked reads as a text, which every
        // decoder refuses.
        HttpResponse response;
        response.body = text;
        QCOMPARE(response.data().is_string(), !problem.isEmpty() || !Json::accept(text.constData()));
    }

    void maskingNeverWalksTheDeep()
    {
        // 50000 levels are far beyond the 128 that are accepted, so the password has to be masked
        // without parsing the text into a tree.
        const QString deep = QStringLiteral(R"({"password":"pw-1","a":)") + QString(50000, QLatin1Char('[')) + QString(50000, QLatin1Char(']'))
                             + QLatin1Char('}');
        const QString masked = maskBodyText(deep);
        QVERIFY(!masked.contains(QStringLiteral("pw-1")));
        // Only the four characters of pw-1 are replaced and the rest stays as it was: 100024
        // characters become 100020 plus the length of the mask.
        QCOMPARE(masked.size(), deep.size() - 4 + int(qstrlen(kMask)));
    }

    void envelopeReachesServer()
    {
        test::Fixture f;
        auto &reporter = registry().get<ErrorReporter>();
        ErrorReporterOptions options;
        // The part before the @ is the key that must come back in the auth header, and the last
        // path segment, 42, selects the route set up in initTestCase.
        options.dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:%1/42").arg(m_server.port());
        reporter.init(options);
        QVERIFY(reporter.isEnabled());
        // The crumb is left before the capture because the event carries the trail gathered up to
        // that moment.
        reporter.addBreadcrumb("navigation", "ScreenHome");
        try {
            // The message holds a secret in two notations, a JSON member and a form field, and
            // both have to be masked in the event. It is really thrown, since
            // std::current_exception needs an exception being handled.
            throw AppError(QStringLiteral(R"(refused {"access_token": "AT-secret-9"} for grant_type=password&password=pw-secret-9)"));
        } catch (...) {
            reporter.captureException(std::current_exception());
        }
        // The report is sent in the background, so the test serves events until the server has
        // recorded the body.
        QTRY_COMPARE(int(m_server.bodies().size()), 1);
        const QByteArray received = m_server.bodies().front();
        const QList<QByteArray> lines = received.split('\n');
        QVERIFY(lines[0].startsWith("Sentry sentry_version=7") && lines[0].contains("sentry_key=0123456789abcdef0123456789abcdef"));
        const Json header = Json::parse(lines[1].toStdString());
        const Json item = Json::parse(lines[2].toStdString());
        const Json event = Json::parse(lines[3].toStdString());
        QCOMPARE(item["type"].get<std::string>(), std::string("event"));
        // The item's length must equal the byte size of the event line. Splitting at line breaks
        // is possible because JSON escapes a line break inside a text.
        QCOMPARE(item["length"].get<int>(), int(lines[3].size()));
        QVERIFY(header["event_id"] == event["event_id"]);
        QCOMPARE(event["event_id"].get<std::string>().size(), size_t(32));
        QVERIFY(event.contains("timestamp"));
        QCOMPARE(event["platform"].get<std::string>(), std::string("native"));
        const Json &value = event["exception"]["values"][0];
        QCOMPARE(value["type"].get<std::string>(), std::string("AppError"));
        QVERIFY(value.contains("mechanism"));
        QVERIFY(!value["stacktrace"]["frames"].empty());
        QCOMPARE(event["breadcrumbs"]["values"][0]["message"].get<std::string>(), std::string("ScreenHome"));
        QVERIFY2(!lines[3].contains("AT-secret-9") && !lines[3].contains("pw-secret-9"), lines[3].constData());
    }

    // Every page and dialog opened or closed leaves a navigation crumb
    // (from, to); dialogs may close out of order; the trail stays bounded.
    void navigationTrail()
    {
        test::Fixture f;
        auto &reporter = registry().get<ErrorReporter>();
        auto &navigator = registry().get<Navigator>();
        navigator.routeOpened(1, QStringLiteral("ScreenDebug"));
        navigator.routeOpened(2, QStringLiteral("settings_pin"));
        navigator.routeOpened(3, QStringLiteral("alert"));
        // Route 2 is closed while route 3 lies above it. The crumb then runs from the closed route
        // to the one on top, settings_pin -> alert, and closing 3 afterwards leads to ScreenDebug,
        // since 2 is already gone.
        navigator.routeClosed(2);
        navigator.routeClosed(3);
        // Closing a route that is no longer open leaves no crumb, which is why seven calls give
        // six entries.
        navigator.routeClosed(3);
        navigator.routeClosed(1);
        QStringList trail;
        for (const auto &crumb : reporter.breadcrumbs()) {
            QCOMPARE(crumb["type"].get<std::string>(), std::string("navigation"));
            trail << QString::fromStdString(crumb["data"]["from"].get<std::string>() + " -> " + crumb["data"]["to"].get<std::string>());
        }
        QCOMPARE(trail, (QStringList{"home -> ScreenDebug", "ScreenDebug -> settings_pin", "settings_pin -> alert", "settings_pin -> alert",
                                     "alert -> ScreenDebug", "ScreenDebug -> home"}));
        QCOMPARE(navigator.routes(), QStringList{QStringLiteral("home")});
        // The loop adds 200 crumbs to the six before it, and exactly kMaxBreadcrumbs must remain.
        for (int i = 0; i < 100; ++i) {
            navigator.routeOpened(10 + i, QStringLiteral("alert"));
            navigator.routeClosed(10 + i);
        }
        QCOMPARE(int(reporter.breadcrumbs().size()), ErrorReporter::kMaxBreadcrumbs);
    }

    void reporterOffWithoutDsn()
    {
        test::Fixture f;
        auto &reporter = registry().get<ErrorReporter>();
        reporter.init({});
        // With no DSN in the options the capture has to be dropped at once and must not wait in
        // the queue.
        reporter.captureException(std::make_exception_ptr(AppError("x")));
        QCOMPARE(reporter.queuedCount(), std::size_t(0));
        QVERIFY(!ErrorReporterDsn::parse("not a dsn"));
        // The last path segment is the project and what stands before it is kept as a prefix, so
        // /sub/7 becomes /sub/api/7/envelope/.
        const auto dsn = ErrorReporterDsn::parse("https://key@errors.example/sub/7");
        QCOMPARE(dsn->envelopeUrl.toString(), QStringLiteral("https://errors.example/sub/api/7/envelope/"));
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop that the network calls need
// without requiring a display.
QTEST_GUILESS_MAIN(TstRest)
#include "tst_rest.moc"
