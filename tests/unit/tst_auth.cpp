// Authentication: the token record, the password grant, the bearer rule and
// the refresh of refused requests, against the simulated back end.
#include "composition.h"
#include "back_end_fixture.h"
#include "http_test_server.h"

#include "api/request.h"
#include "api/request_texts.h"
#include "logger/limited_file_output.h"
#include "rest/mask.h"

#include <QDirIterator>
#include <QUuid>

using namespace gs;

namespace {

const QString kTokenPath = QStringLiteral("/realms/master/protocol/openid-connect/token");

// A complete record with its eight keys. The reading tests start from it and remove or replace one
// key at a time, so a failure can be put down to that key.
Json fullAuthJson()
{
    return Json{
        {"access_token", "AT-1"}, {"expires_in", 300}, {"refresh_expires_in", 1800}, {"refresh_token", "RT-1"},
        {"token_type", "Bearer"}, {"not-before-policy", 0}, {"session_state", "s-1"}, {"scope", "profile email"},
    };
}

// The remaining fields keep the values of the full record, because the bearer rule and the refusal
// tests look at the two tokens alone.
AuthData record(const QString &access, const QString &refresh)
{
    AuthData data = AuthData::fromJson(fullAuthJson());
    data.access_token = access;
    data.refresh_token = refresh;
    return data;
}

// Builds a request for the payload of a code with the default error messages switched off, so what
// a test finds in the flushbar does not come from them. The call is handed over as a function,
// which lets it be made again after a token refresh. The flag decides whether a token error that
// remains ends the session, as refreshFails() shows.
std::shared_ptr<Request<RootPayload>> payloadRequest(const QString &code, bool isAutoCatchTokenError = true)
{
    auto client = registry().getShared<PayloadsRestClient>();
    return Request<RootPayload>::create([client, code]() { return client->getPayload(code); }, requestOutlets(),
                                        RequestOptions{.isAutoCatchTokenError = isAutoCatchTokenError, .isShowDefaultErrors = false});
}

// Counts messages that contain the fragment, not occurrences of it; the comparison is
// case-sensitive.
int countLogged(const test::Fixture &f, const QString &fragment)
{
    return int(f.messages().filter(fragment).size());
}

// A file that cannot be opened reads as empty bytes, with no error raised.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One simulator process serves the whole class and is reset before each test and each data row. A
// test registers the services with useBackEnd(), usually signs in, sends requests through the real
// client and then compares the simulator's own record of them with the log and the stored state.
// Each test has its own Fixture, so tokens and preferences start empty, while the password stays
// the same for the whole run.
class TstAuth : public QObject {
    Q_OBJECT

    test::PosSimProcess m_sim;
    // Characters that a form encoding must carry through unharmed.
    const QString m_password = QStringLiteral("pw&=+ %/é-") + QUuid::createUuid().toString(QUuid::Id128);

    void useBackEnd(test::Fixture &f, const QString &tokenUrl = {})
    {
        // The result is not used: the call is made for its effect, ahead of registering services
        // that read and write stored values.
        f.storage();
        test::registerBackEnd(test::backEndConfig(m_sim.url(), m_password, tokenUrl));
    }

    // A token from the simulator, current and stored.
    AuthData signIn()
    {
        return gs::waitFor(registry().get<ServiceAuth>().getNewToken(false));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The simulator gets the same password that useBackEnd() configures, and the code 123456
        // that the payload requests ask for.
        QVERIFY(m_sim.start(m_password, {QStringLiteral("--code"), QStringLiteral("123456")}));
    }

    // Qt Test calls this before every row, so request counts begin at zero for each of them.
    void init() { m_sim.reset(); }

    void authDataReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        // An empty key means that the record is read unchanged and must come back the same from
        // toJson().
        QTest::newRow("as given") << QString() << QByteArray() << QString();
        QTest::newRow("integer as real") << QStringLiteral("expires_in") << QByteArray("12.0") << QString();
        // An empty value with a key means that the key is erased. A JSON null, in the next row,
        // has to give the same "missing" error as an erased key.
        QTest::newRow("missing") << QStringLiteral("scope") << QByteArray() << QStringLiteral("scope: missing");
        QTest::newRow("null") << QStringLiteral("refresh_token") << QByteArray("null") << QStringLiteral("refresh_token: missing");
        QTest::newRow("token a number") << QStringLiteral("access_token") << QByteArray("5") << QStringLiteral("access_token: not a string");
        QTest::newRow("expiry a text") << QStringLiteral("not-before-policy") << QByteArray("\"0\"")
                                       << QStringLiteral("not-before-policy: not a number");
    }

    void authDataReading()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        Json json = fullAuthJson();
        if (!key.isEmpty()) {
            if (value.isEmpty())
                json.erase(key.toStdString());
            else
                json[key.toStdString()] = Json::parse(value.toStdString());
        }
        try {
            const AuthData data = AuthData::fromJson(json);
            QVERIFY2(error.isEmpty(), "expected a failure");
            // The real number 12.0 is accepted and stored as the integer 12. Writing it back would
            // give 12 and not 12.0, so this row compares the field and the others compare the
            // whole text.
            if (key == QLatin1String("expires_in"))
                QCOMPARE(data.expires_in, 12);
            else
                QCOMPARE(data.toJson().dump(), json.dump());
        } catch (const JsonDecodeError &e) {
            // This also catches an unexpected failure: rows meant to succeed have an empty error
            // text, which no longer matches.
            QCOMPARE(e.toString(), error);
        }
    }

    void containsToken_data()
    {
        QTest::addColumn<bool>("hasRecord");
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("both tokens") << true << "AT" << "RT" << true << QByteArray("Bearer AT");
        // A refresh token alone counts as holding a token, but there is no access token to send,
        // so no header is set.
        QTest::newRow("refresh token only") << true << "" << "RT" << true << QByteArray();
        QTest::newRow("empty tokens") << true << "" << "" << false << QByteArray();
        QTest::newRow("no record") << false << "" << "" << false << QByteArray();
    }

    // What counts as holding a token, and the header the bearer rule sets.
    void containsToken()
    {
        QFETCH(bool, hasRecord);
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, contains);
        QFETCH(QByteArray, header);
        test::Fixture f;
        useBackEnd(f);
        auto &auth = registry().get<ServiceAuth>();
        if (hasRecord)
            auth.setAuthData(record(access, refresh));
        QCOMPARE(auth.isContainsToken(), contains);

        HttpRequest request;
        auth.configureRequest(request);
        // An absent header reads as empty bytes. This also proves that no bare "Bearer " is sent
        // when the access token is empty.
        QCOMPARE(request.header("Authorization"), header);
        HttpRequest marked;
        // A request with this mark is left alone. In the first row a token is held, so without the
        // mark "Basic x" would be replaced by "Bearer AT".
        marked.extra[QStringLiteral("not_auth")] = true;
        marked.setHeader("Authorization", "Basic x");
        auth.configureRequest(marked);
        QCOMPARE(marked.header("Authorization"), QByteArray("Basic x"));
    }

    // The grant as the token service expects it; the record lands sealed.
    void passwordGrant()
    {
        test::Fixture f;
        useBackEnd(f);
        const AuthData data = signIn();
        QVERIFY(!data.access_token.isEmpty() && !data.refresh_token.isEmpty());
        const auto stats = m_sim.stats();
        // The comparison covers the order of the fields too, and any additional field in the form
        // would break it.
        QCOMPARE(stats["lastGrantFields"].dump(), std::string(R"(["grant_type","client_id","username","password"])"));
        QCOMPARE(stats["lastGrantContentType"].get<std::string>(), std::string("application/x-www-form-urlencoded"));
        QCOMPARE(stats["requests"][0]["target"].get<std::string>(), kTokenPath.toStdString());

        auto &auth = registry().get<ServiceAuth>();
        QCOMPARE(auth.authData(), std::optional<AuthData>(data));
        // The last matching line belongs to the sign-in just made. It must show the masked value,
        // and the real token must not appear anywhere in it.
        const QString line = f.messages().filter(QStringLiteral("[ServiceAuth.setAuthData] Вызван ")).last();
        QVERIFY2(line.contains(QStringLiteral(R"("access_token":"***")")) && !line.contains(data.access_token), qPrintable(line));
        // The raw file is searched, not the storage interface, since the interface gives the value
        // back in clear.
        QVERIFY(!readAll(f.dir.filePath(QStringLiteral("preferences.ini"))).contains(data.access_token.toUtf8()));

        // A restart reads the same record back.
        ServiceAuth restarted(authLinks());
        restarted.init();
        QCOMPARE(restarted.authData(), std::optional<AuthData>(data));
        // Clearing must remove the stored copy as well, or the next start would bring the old
        // tokens back.
        auth.clear();
        QVERIFY(!f.storage().getStringNullable(QString::fromLatin1(ServiceAuth::keyStorageAuthData)));
    }

    void refusedGrant_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("errorKey");
        QTest::newRow("wrong password") << QStringLiteral("authPassword") << QStringLiteral("not-the-password") << QStringLiteral("invalid_grant");
        QTest::newRow("wrong client") << QStringLiteral("authClientId") << QStringLiteral("other-cli") << QStringLiteral("invalid_client");
        QTest::newRow("wrong user") << QStringLiteral("authUserName") << QStringLiteral("someone") << QStringLiteral("invalid_grant");
        // Without a password the grant stops with a SettingsError before anything is sent, so
        // there is no server answer and no error key to expect.
        QTest::newRow("no password configured") << QStringLiteral("authPassword") << QString() << QString();
    }

    // A refused grant fails with the server's answer and changes nothing.
    void refusedGrant()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(QString, errorKey);
        test::Fixture f;
        useBackEnd(f);
        // The settings are a copy: one value is changed and the result is registered as the new
        // Config, which leaves the other settings valid.
        auto settings = registry().get<Config>().settings();
        settings.set(setting, value);
        registry().registerSingleton<Config>(std::make_shared<ConfigProduct>(settings));
        auto &auth = registry().get<ServiceAuth>();
        // An older record is put in place first, so that a refused grant which overwrote or
        // cleared it would show in the check at the end.
        auth.setAuthData(record(QStringLiteral("AT-old"), QStringLiteral("RT-old")));
        try {
            gs::waitFor(auth.getNewToken(false));
            QFAIL("expected a failure");
        } catch (const RequestException &e) {
            QCOMPARE(e.response().statusCode, 401);
            // Both handlers check the row as well as the error: a server refusal needs an error
            // key in the row, a settings error needs its absence. The wrong kind of failure
            // therefore does not pass.
            QVERIFY2(!errorKey.isEmpty() && e.key().value_or(QString()).contains(errorKey), qPrintable(e.toString()));
        } catch (const SettingsError &e) {
            QVERIFY2(errorKey.isEmpty(), qPrintable(e.toString()));
            QCOMPARE(m_sim.tokenRequests(), 0);
        }
        QCOMPARE(auth.authData()->access_token, QStringLiteral("AT-old"));
        QVERIFY(registry().get<ToolsFlushbar>().lastText().isEmpty());
    }

    void storedValueUndecodable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reason");
        const QString auth = QString::fromLatin1(ServiceAuth::keyStorageAuthData);
        const QString payload = QString::fromLatin1(ServicePayloads::keyPayload);
        // The text is cut off in the middle of a token. Its recognisable part, AT-cut-sec, is
        // searched for in the log at the end of the test.
        QTest::newRow("token record not JSON") << auth << QStringLiteral("{\"access_token\":\"AT-cut-sec") << QStringLiteral("not JSON");
        // The access token is present and valid, so reading gets past it and reports the next
        // field it needs, expires_in.
        QTest::newRow("token record incomplete") << auth << QStringLiteral(R"({"access_token":"AT-cut-sec"})")
                                                 << QStringLiteral("expires_in: missing");
        QTest::newRow("payload not JSON") << payload << QStringLiteral("pay") << QStringLiteral("not JSON");
        QTest::newRow("payload of another shape") << payload << QStringLiteral(R"({"seconds_left":1,"payload":[]})")
                                                  << QStringLiteral("payload: not an object");
    }

    // A value that cannot be read counts as absent, is removed, and start-up goes on.
    void storedValueUndecodable()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, reason);
        test::Fixture f;
        useBackEnd(f);
        f.storage().putString(key, stored);
        auto &auth = registry().get<ServiceAuth>();
        auto &payloads = registry().get<ServicePayloads>();
        // Both services start in every row, though just one has a damaged value. This shows that
        // the failure of one does not keep the other from starting.
        auth.init();
        payloads.init();
        QVERIFY(!auth.authData() && !payloads.data());
        QVERIFY(!f.storage().getStringNullable(key));
        const QString line = QStringLiteral("[StoredJson.load] Stored value of ") + key + QStringLiteral(" cannot be decoded and is removed");
        QVERIFY2(f.messages().contains(line), qPrintable(f.messages().join(QLatin1Char('\n'))));
        // The reason is kept in the error field of the log entry, apart from the message, so it is
        // read from the logger's history.
        const auto history = registry().get<LimitedConsoleOutput>().getCash();
        const auto it = std::find_if(history.begin(), history.end(), [&line](const auto &e) { return e.origin.message == line; });
        QCOMPARE(it->origin.error, std::optional<QString>(reason));
        // The decoding error must not quote the stored text, which may contain part of a token.
        QVERIFY(!f.logged(QStringLiteral("AT-cut-sec")));
    }

    // The screens' check: a token request only when none is held, then the call.
    void tokenBeforeFirstCall()
    {
        test::Fixture f;
        useBackEnd(f);
        auto &auth = registry().get<ServiceAuth>();
        auto &progress = registry().get<ToolsProgressIndicator>();
        bool overlaySeen = false;
        // The overlay may come and go while waitFor() is running. The flag stays set once it has
        // been visible, so a short appearance is not missed.
        QObject::connect(&progress, &ToolsProgressIndicator::entriesChanged, [&]() { overlaySeen = overlaySeen || progress.isVisible(); });
        gs::waitFor(auth.ensureToken(true));
        QVERIFY(overlaySeen);
        // Hiding is delayed, and the fixture's clock moves only when told to. Without this step
        // the overlay would still be visible.
        f.clock->advance(Millis(ToolsProgressIndicator::kHideDelayMs));
        QVERIFY(!progress.isVisible());
        const auto details = gs::waitFor(payloadRequest(QStringLiteral("123456"))->send());
        QVERIFY(details.data);
        // A token is held by now, so this call must send nothing. The count of two requests below,
        // one for the token and one for the payload, proves it.
        gs::waitFor(auth.ensureToken(true));

        const auto requests = m_sim.requests();
        QCOMPARE(int(requests.size()), 2);
        QCOMPARE(requests[0]["target"].get<std::string>(), kTokenPath.toStdString());
        QCOMPARE(requests[1]["target"].get<std::string>(), std::string("/api/v1/payload/123456"));
        QCOMPARE(requests[1]["bearer"].get<std::string>(), std::string("valid"));
        QCOMPARE(requests[1]["status"].get<int>(), 200);
    }

    // Two requests refused together: one token request, both repeated with it.
    void refusedTogether()
    {
        test::Fixture f;
        useBackEnd(f);
        signIn();
        m_sim.expireTokens();
        // The reset comes after the sign-in, so its token request is not counted. It does not make
        // the expired token valid again: both requests below are still refused.
        m_sim.reset();
        // The second refusal arrives while the first is still being handled.
        m_sim.delay(300, kTokenPath.toStdString());
        auto first = payloadRequest(QStringLiteral("123456"));
        auto second = payloadRequest(QStringLiteral("123456"));
        // Both requests are sent before either is awaited, so both leave with the same expired
        // token.
        auto firstSent = first->send();
        auto secondSent = second->send();
        const auto one = gs::waitFor(std::move(firstSent));
        const auto two = gs::waitFor(std::move(secondSent));
        QVERIFY(one.data && two.data);

        const auto stats = m_sim.stats();
        QCOMPARE(stats["tokenRequests"].get<int>(), 1);
        // The tokens are numbered as they are issued, so the number of tokens issued is also the
        // number of the newest one. A repeated request must have carried exactly that token.
        const int newest = stats["tokensIssued"].get<int>();
        int refused = 0;
        int repeated = 0;
        for (const auto &r : stats["requests"]) {
            // The token request is in the same list and is passed over. What remains is two
            // refusals and two successful repeats.
            if (r["target"] != "/api/v1/payload/123456")
                continue;
            if (r["status"] == 401)
                ++refused;
            if (r["status"] == 200 && r["token"] == newest)
                ++repeated;
        }
        QCOMPARE(refused, 2);
        QCOMPARE(repeated, 2);
        const QString uri = m_sim.url() + QStringLiteral("/api/v1/payload/123456");
        // Both refusals reach the interceptor, but they take different paths. One refreshes the
        // token and repeats its request. The other finds on its turn that the token has changed
        // since it was sent, and repeats without a refresh. Hence two, one, one and one.
        QCOMPARE(countLogged(f, QStringLiteral("[RefreshTokenInterceptor] on error ") + uri), 2);
        QCOMPARE(countLogged(f, QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error ") + uri), 1);
        QCOMPARE(countLogged(f, QStringLiteral("[RefreshTokenInterceptor] Repeat request after refresh token ") + uri), 1);
        QCOMPARE(countLogged(f, QStringLiteral("[RefreshTokenInterceptor] Repeat request on error, because token changed ") + uri), 1);
        QVERIFY(registry().get<ServiceAuth>().isContainsToken());
    }

    void refreshFails_data()
    {
        QTest::addColumn<bool>("isAutoCatchTokenError");
        QTest::newRow("terminals-style request: token and pairing end") << true;
        QTest::newRow("code lookup: nothing cleared") << false;
    }

    // A token request without an answer lets the first 401 through.
    void refreshFails()
    {
        QFETCH(bool, isAutoCatchTokenError);
        test::Fixture f;
        useBackEnd(f);
        signIn();
        m_sim.expireTokens();
        auto &payloads = registry().get<ServicePayloads>();
        // A pairing is stored so that the test can see whether it survives the failure.
        payloads.setData(RootPayload::fromJson(test::rootPayloadJson(QStringLiteral("T-9"))));
        // The sign-in above needed the real token address. From here on, a token request goes to a
        // closed port and gets no answer, while payload requests still reach the simulator.
        registry().registerSingleton<Config>(test::backEndConfig(m_sim.url(), m_password, test::closedPortUrl()));

        const auto details = gs::waitFor(payloadRequest(QStringLiteral("123456"), isAutoCatchTokenError)->send());
        QVERIFY(details.requestException);
        // The caller sees the original 401, not the connection failure of the refresh that
        // followed it.
        QCOMPARE(details.requestException->response().statusCode, 401);
        const QString uri = m_sim.url() + QStringLiteral("/api/v1/payload/123456");
        QVERIFY(f.logged(QStringLiteral("[RefreshTokenInterceptor] Try refresh token on error ") + uri));
        // This looks for a whole message, not a fragment. The next line begins with the same words
        // and would otherwise satisfy this check too.
        QVERIFY(f.messages().contains(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token")));
        QVERIFY(f.messages().contains(QStringLiteral("[RefreshTokenInterceptor] Failed refresh token ") + uri));
        QVERIFY(!f.logged(QStringLiteral("Repeat request")));

        auto &auth = registry().get<ServiceAuth>();
        // With the flag set, the token, the pairing in memory and its stored copy are gone and the
        // user sees the title of the authorisation error. With the flag off, the three remain and
        // nothing is shown.
        QCOMPARE(auth.isContainsToken(), !isAutoCatchTokenError);
        QCOMPARE(payloads.data().has_value(), !isAutoCatchTokenError);
        QCOMPARE(f.storage().getStringNullable(QString::fromLatin1(ServicePayloads::keyPayload)).has_value(), !isAutoCatchTokenError);
        QCOMPARE(registry().get<ToolsFlushbar>().lastText(), isAutoCatchTokenError ? RequestTexts::authErrorTitle() : QString());
    }

    // Only a 401 concerns the token.
    void forbiddenPassesUntouched()
    {
        test::Fixture f;
        useBackEnd(f);
        const AuthData data = signIn();
        // Drops the sign-in from the counts, so that zero token requests and one request in total
        // describe the refused call alone.
        m_sim.reset();
        // One failure is ordered. Had the request been repeated, the second attempt would have
        // succeeded and hidden the 403.
        m_sim.failNext(1, 403, "/api/v1/payload/");
        const auto details = gs::waitFor(payloadRequest(QStringLiteral("123456"))->send());
        QVERIFY(details.requestException);
        QCOMPARE(details.requestException->response().statusCode, 403);
        QCOMPARE(m_sim.tokenRequests(), 0);
        QCOMPARE(int(m_sim.requests().size()), 1);
        QVERIFY(!f.logged(QStringLiteral("[RefreshTokenInterceptor]")));
        QCOMPARE(registry().get<ServiceAuth>().authData(), std::optional<AuthData>(data));
    }

    // After a pairing run with refreshes and failures, no credential is in
    // clear in the log file, the preferences or an error report.
    void noCredentialsInClear()
    {
        test::Fixture f;
        // A local server takes the place of the report receiver, so the bodies can be searched as
        // they were sent. The 42 in its route must match the end of the dsn set below, or no
        // report would arrive.
        test::HttpTestServer reports;
        reports.server.Post("/api/42/envelope/", [&reports](const httplib::Request &req, httplib::Response &res) {
            reports.record(req.body);
            res.set_content("{}", "application/json");
        });
        reports.start();
        QTemporaryDir logs;
        const QString logPath = logs.filePath(QStringLiteral("app_logs.txt"));
        // The path is set before the logger is registered, so the log goes into the temporary
        // folder. The last line of the test lifts the override again, because that folder
        // disappears with the test.
        setLogFilePathOverride(logPath);
        registerLogger(true);
        useBackEnd(f);
        ErrorReporterOptions options;
        options.dsn = QStringLiteral("http://0123456789abcdef0123456789abcdef@127.0.0.1:") + QString::number(reports.port())
            + QStringLiteral("/42");
        registry().get<ErrorReporter>().init(options);

        QStringList secrets{m_password};
        auto &auth = registry().get<ServiceAuth>();
        // Adds the tokens held at the moment of the call. It runs after the sign-in and again
        // after the refresh, because the refresh replaces the first pair and both pairs have to be
        // searched for.
        auto remember = [&secrets, &auth]() {
            secrets << auth.authData()->access_token << auth.authData()->refresh_token;
        };
        // Pair by code, then a refused request that is refreshed and repeated.
        gs::waitFor(auth.ensureToken(true));
        f.clock->advance(Millis(ToolsProgressIndicator::kHideDelayMs));
        remember();
        const auto paired = gs::waitFor(payloadRequest(QStringLiteral("123456"), false)->send());
        QVERIFY(paired.data);
        registry().get<ServicePayloads>().setData(*paired.data);
        m_sim.expireTokens();
        QVERIFY(gs::waitFor(payloadRequest(QStringLiteral("123456"))->send()).data);
        remember();
        // A server failure and a refresh that gets no answer are both reported.
        m_sim.failNext(1, 500, "/api/v1/payload/");
        QVERIFY(gs::waitFor(payloadRequest(QStringLiteral("123456"))->send()).requestException);
        m_sim.expireTokens();
        // With the token address closed, the refresh after this expiry fails, so no further tokens
        // are issued and remember() is not needed again.
        registry().registerSingleton<Config>(test::backEndConfig(m_sim.url(), m_password, test::closedPortUrl()));
        QVERIFY(gs::waitFor(payloadRequest(QStringLiteral("123456"))->send()).requestException);
        // Reports are sent in the background, so the check is repeated for a while until at least
        // two have arrived.
        QTRY_VERIFY(reports.bodies().size() >= 2);
        // Buffered log lines have to be on disk before the file is read.
        registry().get<LimitedFileOutput>().flush();

        QByteArray everything = readAll(logPath);
        // Shows that the log was written and covers the refresh. An empty read would otherwise let
        // the searches for secrets pass without proving anything.
        QVERIFY(everything.contains("[RefreshTokenInterceptor] Repeat request after refresh token"));
        // Takes in each file below the fixture's folder, the preferences among them, without
        // depending on their names.
        QDirIterator files(f.dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            everything += readAll(files.next());
        for (const QByteArray &report : reports.bodies())
            everything += report;
        // The header did reach the collected text in its masked form, so the absence of the tokens
        // is due to masking and not to the header never being written.
        QVERIFY(everything.contains("Bearer ***"));
        for (const QString &secret : secrets) {
            // An empty text is contained in any other, so a missing token is reported here as such
            // and not as a leak.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!everything.contains(secret.toUtf8()), qPrintable(secret));
            // A form body carries the password percent-encoded, with "&" as "%26", so a search for
            // the plain text alone would miss it there.
            QVERIFY(!everything.contains(QUrl::toPercentEncoding(secret)));
        }
        reports.stop();
        setLogFilePathOverride(std::nullopt);
    }
};

// The tests use no windows or fonts, so a plain core application with an event loop is enough, and
// no display is needed.
QTEST_GUILESS_MAIN(TstAuth)
#include "tst_auth.moc"
