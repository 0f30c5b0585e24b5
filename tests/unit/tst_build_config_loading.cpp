// Obtaining the brand's build configuration: shipped file, configuration back
// end with its fonts, built-in test configuration.
#include "http_test_server.h"
#include "test_support.h"
#include "vorlek_test_support.h"

#include "async.h"
#include "vorlek_core/services/service_vorlek_build_config.h"
#include "vorlek_core/tools/fonts_loader.h"

#include <QFont>

using namespace gs;

namespace {

// Both documents carry a credential of the analytics store: the logs must not.
const QByteArray kShipped = R"({"general_config": {"title": "Shipped", "config": {"preset": "classic", "click_house_password": "0123456789abcdef-ch"}},
    "localizations": [{"name": "ru", "server_url": "https://api.example"}], "texts_model": {"orderTitle": "Заказ"}})";

// A back-end document: the build configuration plus the brands of the
// configuration service, both naming fonts.
QByteArray backEndDocument(const QString &fontReference)
{
    // The same style goes into the general design and into the brand's design, so one font
    // reference occurs twice in the document.
    const Json style = {{"font_family", fontReference.toStdString()}, {"size", 20}};
    Json document = {
        {"general_config", {{"title", "Remote"}, {"config", {{"click_house_password", "0123456789abcdef-ch"}, {"design_config_modern", {{"big", style}}}}}}},
        {"localizations", Json::array()},
        {"texts_model", Json::object()},
        {"brands", Json::array({{{"config", {{"design_config_basic", {{"small", style}}}}}, {"localizations", Json::array()}}})},
    };
    // dump gives UTF-8, and the bytes are taken over unchanged.
    return QByteArray::fromStdString(document.dump());
}

// Shares a run of characters with the password in the documents, so the one search over the log
// lines in startUp finds either of them.
const char kSecret[] = "Api-Key 0123456789abcdef0123456789abcdef01234";

} // namespace

// Each test puts together a log fixture, a sandbox for files and network, and a local HTTP server
// as the back end, then drives the service and looks at what was loaded, requested, written and
// logged.
class TstBuildConfigLoading : public QObject {
    Q_OBJECT

    struct BackEnd {
        test::HttpTestServer server;
        // The server answers on threads of its own, and requests may overlap, so the handler takes
        // this lock before it touches the members below.
        std::mutex mutex;
        // Served as the configuration; left empty, it makes the back end answer 503, as if it were
        // down. Tests set it before the service sends a request.
        QByteArray document;
        std::string authorization;
        QStringList paths;

        BackEnd()
        {
            // One handler for every path, so that unexpected requests are recorded too. It holds a
            // pointer to this object, which stays valid because the mutex member makes the struct
            // impossible to copy or move.
            server.server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
                std::lock_guard lock(mutex);
                paths << QString::fromStdString(req.path);
                if (req.path == "/api/v01/config-app/app/") {
                    authorization = req.get_header_value("Authorization");
                    if (document.isEmpty())
                        res.status = 503;
                    else
                        res.set_content(document.toStdString(), "application/json");
                } else if (req.path == "/fonts/Brand-Bold.ttf") {
                    res.set_content(test::sampleFontBytes().toStdString(), "font/ttf");
                } else if (req.path == "/fonts/page.ttf") {
                    // Status 200 and a .ttf name, but HTML inside: only a look at the type or
                    // content shows that this is no font.
                    res.set_content("<html>not here</html>", "text/html");
                } else {
                    res.status = 404;
                }
            });
            // Started last, when the handler is in place and the members it uses exist.
            server.start();
        }
        QString configUrl() { return server.url(QStringLiteral("/api/v01/config-app/app/")); }
    };

    // Registers a service for the given address and fetches it from the registry, as other code
    // would. The address is captured by value, so the factory does not depend on the caller's
    // string.
    static ServiceVorlekBuildConfig &service(const QString &url)
    {
        registry().registerLazySingleton<ServiceVorlekBuildConfig>([url] {
            return std::make_shared<ServiceVorlekBuildConfig>(ServiceVorlekBuildConfig::BackEnd{url, QString::fromLatin1(kSecret)});
        });
        return registry().get<ServiceVorlekBuildConfig>();
    }

private Q_SLOTS:
    // Sources are tried in the order shipped file, back end, built-in test configuration; expected
    // names the one that must win. An empty shipped means no file, an empty remote a back end that
    // fails.
    void startUp_data()
    {
        QTest::addColumn<QByteArray>("shipped");
        QTest::addColumn<QByteArray>("remote");
        QTest::addColumn<bool>("designFails");
        QTest::addColumn<QString>("expected");

        const QByteArray remote = backEndDocument(QStringLiteral("Helsa Display"));
        // The back end could answer here, which makes it telling that no request is sent.
        QTest::newRow("shipped file, no request") << kShipped << remote << false << "shipped";
        QTest::newRow("general_config not an object, back end down")
            << QByteArray(R"({"general_config": "x"})") << QByteArray() << false << "debug";
        QTest::newRow("no shipped file, back end answers") << QByteArray() << remote << false << "remote";
        QTest::newRow("shipped file not JSON, back end answers") << QByteArray("{\"general_config\": ") << remote << false << "remote";
        // Both documents are well formed, but the update callback throws for each, so neither may
        // stay in place.
        QTest::newRow("design cannot be read, then neither the remote one") << kShipped << remote << true << "debug";
        QTest::newRow("back end answers with a list") << QByteArray() << QByteArray("[1]") << false << "debug";
        QTest::newRow("back end answers with a mistyped document")
            << QByteArray() << QByteArray(R"({"localizations": {}, "brands": []})") << false << "debug";
        // Well-formed JSON whose text value alone is 9 << 20 = 9437184 letters long. It has to be
        // turned down like a broken answer.
        QTest::newRow("oversized document") << QByteArray() << QByteArray(R"({"texts_model": {"x": ")") + QByteArray(9 << 20, 'a') + "\"}}"
                                            << false << "debug";
    }

    void startUp()
    {
        QFETCH(QByteArray, shipped);
        QFETCH(QByteArray, remote);
        QFETCH(bool, designFails);
        QFETCH(QString, expected);

        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        BackEnd backEnd;
        backEnd.document = remote;
        // With no file packaged, reading the shipped configuration fails and the next source gets
        // its turn.
        if (!shipped.isEmpty())
            sandbox.package(QStringLiteral("assets/build_config.json"), shipped);
        auto &s = service(backEnd.configUrl());
        int updates = 0;
        // Only the built-in test configuration (no title) has a readable design then.
        s.setOnBuildConfigUpdate([&](const BuildConfig &config) {
            // Counted before the throw, so refused configurations are included in the number.
            ++updates;
            if (designFails && !config.generalConfig.title.isEmpty())
                throw AppError(QStringLiteral("design cannot be read"));
        });

        // Waits for the whole chain, including any fallback, so the state below is final.
        gs::waitFor(s.init());

        const QString title = s.getBuildConfig().generalConfig.title;
        if (expected == QLatin1String("shipped")) {
            // Parsed again from the same bytes and compared as a whole, so nothing may be added or
            // lost on the way through the service.
            QVERIFY(s.getBuildConfig() == BuildConfig::fromJson(Json::parse(kShipped.toStdString())));
            QVERIFY(sandbox.network->requested.isEmpty());
            QCOMPARE(updates, 1);
        } else if (expected == QLatin1String("remote")) {
            QCOMPARE(title, QStringLiteral("Remote"));
            QVERIFY(fixture.logged(QStringLiteral("[ServiceVorlekBuildConfig._initFromBackEnd] завершен")));
        } else {
            const BuildConfig &config = s.getBuildConfig();
            QVERIFY(config == s.debugConfig());
            QCOMPARE(config.localizations.size(), std::size_t(1));
            QCOMPARE(config.localizations[0].brands.size(), std::size_t(1));
            QCOMPARE(config.localizations[0].brands[0].name, QStringLiteral("alpha"));
            // The test configuration takes its server address from the configuration address:
            // scheme, host and port stay, and the path /api/v01/config-app/app/ is dropped.
            QCOMPARE(config.localizations[0].serverUrl, QStringLiteral("http://127.0.0.1:%1/").arg(backEnd.server.port()));
            QCOMPARE(config.generalConfig.designConfig.code_type, std::optional<QString>(QStringLiteral("qr")));
            QCOMPARE(config.generalConfig.deepLinkSchema, QStringLiteral("vorlek://"));
            // Only the beginning of the message is given, as its end varies. The level is Info,
            // since falling back is an expected outcome.
            QCOMPARE(fixture.levelOf(QStringLiteral("[ServiceVorlekBuildConfig.initDev] Ошибка загрузки, подстановка тестового конфига (in ")),
                     std::optional(LogLevel::Info));
        }
        // A shipped file that loads must leave no such message, hence nullopt. In the other rows
        // it is logged, also when the file was readable and only the design was refused.
        QCOMPARE(fixture.levelOf(QStringLiteral("[ServiceVorlekBuildConfig.initFromFile] Ошибка")),
                 expected != QLatin1String("shipped") ? std::optional(LogLevel::Info) : std::nullopt);
        // Runs for each outcome, because failure messages are where a document or a header could
        // slip into the log.
        for (const QString &line : fixture.messages())
            QVERIFY2(!line.contains(QLatin1String("0123456789abcdef")), qPrintable(line));
    }

    void backEndIsAskedOverTls()
    {
        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        BackEnd backEnd;
        backEnd.document = backEndDocument(QStringLiteral("Helsa Display"));
        auto &s = service(backEnd.configUrl());
        // States the precondition: the configured address is plain http, so the https below must
        // come from the service.
        QVERIFY(backEnd.configUrl().startsWith(QLatin1String("http://")));

        const BuildConfig config = gs::waitFor(s.fetchFromBackEnd(s.debugSecret(), s.debugUrl()));

        QCOMPARE(config.generalConfig.title, QStringLiteral("Remote"));
        // Exactly one request, with host, port and path kept and only the scheme changed.
        QCOMPARE(sandbox.network->requested, QStringList{QStringLiteral("https://127.0.0.1:%1/api/v01/config-app/app/").arg(backEnd.server.port())});
        // The secret must arrive as the complete header value, with nothing put before it.
        QCOMPARE(QString::fromStdString(backEnd.authorization), QString::fromLatin1(kSecret));
    }

    // Each row gives a font reference, the files it may leave on disk, the font paths it may
    // request and whether the remote configuration is then accepted.
    void fontsFromBackEnd_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("fontRequests");
        QTest::addColumn<bool>("loaded");

        QTest::newRow("file reference") << "fonts/Brand-Bold.ttf" << QStringList{"fonts/Brand-Bold.ttf"}
                                        << QStringList{"/fonts/Brand-Bold.ttf"} << true;
        // Without a path there is nothing to download, and the configuration is accepted as it is.
        QTest::newRow("family name only") << "Helsa Display" << QStringList() << QStringList() << true;
        // Split at "/", the last segment is ..\..\Brand-Bold.ttf, which leads out of the font
        // folder where a backslash separates folders. The reference is refused before any request,
        // and the configuration with it.
        QTest::newRow("relative path in the last segment") << "fonts/..\\..\\Brand-Bold.ttf" << QStringList() << QStringList() << false;
        // One font that cannot be had is enough to reject the whole remote document.
        QTest::newRow("font missing on the server") << "fonts/Gone-Bold.ttf" << QStringList() << QStringList{"/fonts/Gone-Bold.ttf"} << false;
        QTest::newRow("answer is not a font") << "fonts/page.ttf" << QStringList() << QStringList{"/fonts/page.ttf"} << false;
    }

    void fontsFromBackEnd()
    {
        QFETCH(QString, reference);
        QFETCH(QStringList, written);
        QFETCH(QStringList, fontRequests);
        QFETCH(bool, loaded);

        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        BackEnd backEnd;
        backEnd.document = backEndDocument(reference);
        auto &s = service(backEnd.configUrl());
        // Makes init go straight to the back end; the check for initFromFile messages below
        // confirms that the shipped file is not tried.
        s.setUseDebugUrl(true);

        gs::waitFor(s.init());

        QVERIFY(!fixture.logged(QStringLiteral("[ServiceVorlekBuildConfig.initFromFile]")));
        QCOMPARE(sandbox.writtenFiles(), written);
        QStringList fetched = backEnd.paths.filter(QStringLiteral("/fonts/"));
        // The reference stands in the general design and in a brand, so repeated requests for it
        // are allowed; only the set of paths matters.
        fetched.removeDuplicates();
        QCOMPARE(fetched, fontRequests);
        // The built-in test configuration has no title, so an empty one shows that the remote
        // document was dropped.
        QCOMPARE(s.getBuildConfig().generalConfig.title, loaded ? QStringLiteral("Remote") : QString());
        for (const QString &url : std::as_const(sandbox.network->requested))
            QVERIFY2(url.startsWith(QLatin1String("https://")), qPrintable(url));
        // The rest concerns a font file on disk, which only the first row leaves behind.
        if (written.isEmpty())
            return;

        // Registered by the next font pass under the family the design derives.
        gs::waitFor(FontsLoader::loadFonts(s.getBuildConfig()));
        QVERIFY(fixture.logged(QStringLiteral("Found local file for font family Brand-Bold.ttf")));
        // Brand-Bold.ttf gives the family Brand-Bold, but the font data carries a family name of
        // its own, so a substitution has to link the two. Without one, substitute would return
        // Brand-Bold itself.
        QCOMPARE(QFont::substitute(QStringLiteral("Brand-Bold")).toLower(), QStringLiteral("inter"));
        // Substitutions belong to the whole process and would otherwise reach later tests.
        QFont::removeSubstitutions(QStringLiteral("Brand-Bold"));
    }

    // The base is the origin of the configuration address, always https and with its port but
    // without the path. An empty base stands for no value.
    void placeholderImageBase_data()
    {
        QTest::addColumn<bool>("useDebugUrl");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::newRow("shipped configuration") << false << "https://cfg.example/api/v01/config-app/a/" << "";
        QTest::newRow("back-end configuration") << true << "http://cfg.example/api/v01/config-app/a/" << "https://cfg.example";
        QTest::newRow("with a port") << true << "https://cfg.example:8443/x/" << "https://cfg.example:8443";
        QTest::newRow("no host") << true << "not a url" << "";
    }

    void placeholderImageBase()
    {
        QFETCH(bool, useDebugUrl);
        QFETCH(QString, url);
        QFETCH(QString, base);
        // Built directly and not through the registry, since the base follows from the address and
        // the switch alone.
        ServiceVorlekBuildConfig s({url, QString()});
        s.setUseDebugUrl(useDebugUrl);
        QCOMPARE(s.placeholderImageBase().value_or(QString()), base);
    }

    // The configuration loaded here does hold a localization, which shows that the empty answer
    // does not come from missing data.
    void localizationIsAlwaysEmpty()
    {
        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        sandbox.package(QStringLiteral("assets/build_config.json"), kShipped);
        // No address is needed, as initFromFile reads only the packaged file.
        auto &s = service(QString());
        QVERIFY(gs::waitFor(s.initFromFile()));
        QCOMPARE(s.getBuildConfig().localizations.size(), std::size_t(1));
        QVERIFY(ServiceVorlekBaseUrl().getLocalization() == Localization());
        QCOMPARE(ServiceVorlekBaseUrl().getLocalization().serverUrl, QString());
    }
};

// QFont and font loading need a GUI application, so the GUI-less main of the other tests will not
// do.
QTEST_MAIN(TstBuildConfigLoading)
#include "tst_build_config_loading.moc"
