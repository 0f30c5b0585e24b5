/*
 * Checks how a build configuration is read from JSON, held and written back. Documents go in
 * through fromJson, and the results are compared as objects, as the text of toJson or as the path
 * named by a read failure. Most cases are tables of rows, in which a _data slot feeds the test of
 * the same name. The tests share no state: each builds its own configuration from a literal, so
 * they can run in any order.
 */
#include "json_test_support.h"
#include "test_support.h"
#include "vorlek_core/models/build_config.h"

#include <QTest>

using namespace gs;
using test::json;
using test::text;

class TestBuildConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyDocument();
    void richDocumentRoundTrip();
    void readErrorsNameThePath_data();
    void readErrorsNameThePath();
    void serverUrlEndsWithSlash_data();
    void serverUrlEndsWithSlash();
    void localizationCopyWith();
    void getTranslate_data();
    void getTranslate();
    void equalityAndText();
};

// An empty document is valid, and reading it gives defaults. The expected text shows which members
// are then written: plain strings appear even when empty, while firebase_config,
// agconnect_services and the two google members are left out.
void TestBuildConfig::emptyDocument()
{
    const BuildConfig config = BuildConfig::fromJson(json("{}"));
    QCOMPARE(config.localizations.size(), std::size_t(0));
    QVERIFY(config.generalConfig.designConfig == DesignConfig());
    // The comparison is on the whole text, so the order of the members counts as well as their
    // values.
    QCOMPARE(text(config.toJson()),
             QStringLiteral("{\"general_config\":{\"title\":\"\",\"slug\":\"\",\"icon\":\"\",\"icon_background_color\":\"\","
                            "\"appstore_app_id\":\"\",\"google_play_app_id\":\"\",\"app_gallery_app_id\":\"\","
                            "\"intercom_app_id\":\"\",\"intercom_ios_api_key\":\"\",\"intercom_android_api_key\":\"\","
                            "\"deep_link_schema\":\"\",\"vendor_version\":\"\",\"miniapp_auth_url\":\"\",\"config\":{}},"
                            "\"localizations\":[],\"texts_model\":{}}"));
}

void TestBuildConfig::richDocumentRoundTrip()
{
    // The members stand in the order in which toJson writes them, and server_url already ends with
    // a slash, since reading would otherwise add one and the texts would differ. The empty
    // agconnect_services must come back too: for an optional member, empty is not the same as
    // absent.
    const Json input = json(R"({
        "general_config": {
            "title": "Brand", "slug": "brand", "icon": "icon.png", "icon_background_color": "#fff",
            "appstore_app_id": "1", "google_play_app_id": "2", "app_gallery_app_id": "3",
            "intercom_app_id": "4", "intercom_ios_api_key": "5", "intercom_android_api_key": "6",
            "deep_link_schema": "brand://", "vendor_version": "7", "miniapp_auth_url": "https://auth/",
            "config": {"preset": "modern", "rounded_card": 12.0},
            "firebase_config": {"android_package_name": "a", "ios_app_id": "b", "ios_bundle_id": "c"},
            "google_services_config": "{}", "google_service_info": "<plist/>", "agconnect_services": ""
        },
        "localizations": [
            {"name": "ru", "server_url": "https://api.example/", "config": {"caps": false},
             "associated_domains": ["example.org"],
             "brands": [{"name": "alpha", "company_name": "Alpha LLC", "slug": "alpha", "config": {"code_type": "qr"}}]}
        ],
        "texts_model": {"orderTitle": "Заказ", "total": {"ru": "Итого", "en": "Total"}, "n": 5}
    })");
    const BuildConfig config = BuildConfig::fromJson(input);
    // texts_model has to survive as it came, including the number 5 that getTranslate would not
    // accept as a text.
    QCOMPARE(text(config.toJson()), text(input));
    QVERIFY(config.generalConfig.designConfig.isModern());
    QCOMPARE(config.localizations.at(0).brands.at(0).designConfig.code_type, std::optional<QString>("qr"));
}

// An expected failure is a kind and a path, "type" for a wrong JSON type and "format" for a value
// of the right type that cannot be read. List members are counted from 0, and "none" means that
// reading succeeds.
void TestBuildConfig::readErrorsNameThePath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");

    QTest::newRow("title as a number") << R"({"general_config": {"title": 5}})" << "type general_config.title";
    QTest::newRow("general_config as a list") << R"({"general_config": []})" << "type general_config";
    QTest::newRow("localizations as an object") << R"({"localizations": {}})" << "type localizations";
    // The empty brand before it is accepted, so the path must point at index 1 and not just at the
    // list.
    QTest::newRow("brand that is not an object") << R"({"localizations": [{"brands": [{}, "beta"]}]})"
                                                 << "type localizations[0].brands[1]";
    QTest::newRow("domain as a number") << R"({"localizations": [{"associated_domains": [1]}]})"
                                        << "type localizations[0].associated_domains[0]";
    // The design is read by its own type, yet the failure has to carry the full path from the root
    // of the document, with the prefixes of the localization and the brand.
    QTest::newRow("design error inside a brand") << R"({"localizations": [{"brands": [{"config": {"preset": 1}}]}]})"
                                                 << "type localizations[0].brands[0].config.preset";
    QTest::newRow("firebase member as a number") << R"({"general_config": {"firebase_config": {"ios_app_id": 1}}})"
                                                 << "type general_config.firebase_config.ios_app_id";
    QTest::newRow("optional string as a boolean") << R"({"general_config": {"agconnect_services": true}})"
                                                  << "type general_config.agconnect_services";
    // The value is a string, as it should be, but not a readable colour, hence "format".
    QTest::newRow("colour in the general design") << R"({"general_config": {"config": {"level_2": "blue"}}})"
                                                  << "format general_config.config.level_2";
    QTest::newRow("texts_model as a list") << R"({"texts_model": []})" << "type texts_model";
    // A null counts as a missing member, even where a list or an object is expected.
    QTest::newRow("nulls read as defaults") << R"({"general_config": null, "localizations": null, "texts_model": null})"
                                            << "none";
}

void TestBuildConfig::readErrorsNameThePath()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    // Reading happens inside the lambda, so that readFailure can turn the error into text.
    QCOMPARE(test::readFailure([&] { BuildConfig::fromJson(json(input)); }), failure);
}

// Reading adds a slash only where none is present, so an empty or missing address becomes "/".
void TestBuildConfig::serverUrlEndsWithSlash_data()
{
    QTest::addColumn<QString>("localization");
    QTest::addColumn<QString>("serverUrl");

    QTest::newRow("without slash") << R"({"server_url": "https://api.example"})" << "https://api.example/";
    QTest::newRow("with slash") << R"({"server_url": "https://api.example/"})" << "https://api.example/";
    QTest::newRow("empty") << R"({"server_url": ""})" << "/";
    QTest::newRow("missing") << R"({})" << "/";
}

void TestBuildConfig::serverUrlEndsWithSlash()
{
    QFETCH(QString, localization);
    QFETCH(QString, serverUrl);
    // The row holds only the localization; it is wrapped into a whole document here, so the rule
    // is tested on the path that real documents take.
    const BuildConfig config = BuildConfig::fromJson(json(QStringLiteral(R"({"localizations": [%1]})").arg(localization)));
    QCOMPARE(config.localizations.at(0).serverUrl, serverUrl);
    // Writing gives the completed address, so reading the output again changes nothing more.
    QCOMPARE(QString::fromStdString(config.toJson()["localizations"][0]["server_url"]), serverUrl);
    // The plain default is untouched; the rule belongs to reading.
    QCOMPARE(Localization().serverUrl, QString());
}

// An argument left out or given as nullopt keeps the value of the source, and the source itself is
// not changed.
void TestBuildConfig::localizationCopyWith()
{
    const Localization source = Localization::fromJson(json(R"({"name": "ru", "server_url": "https://a/", "brands": [{"name": "alpha"}], "associated_domains": ["x"]})"));
    const Localization renamed = source.copyWith(QStringLiteral("kz"));
    QCOMPARE(renamed.name, QStringLiteral("kz"));
    QCOMPARE(renamed.serverUrl, source.serverUrl);
    QVERIFY(renamed.brands == source.brands);
    // The arguments are positional, so the name has to be passed as nullopt to reach the address.
    const Localization moved = source.copyWith(std::nullopt, QStringLiteral("https://b/"));
    QCOMPARE(moved.name, source.name);
    QCOMPARE(moved.serverUrl, QStringLiteral("https://b/"));
    QCOMPARE(moved.associatedDomains, source.associatedDomains);
}

// Three outcomes are told apart: a text, no text without a complaint, and no text with a logged
// error. Missing and null values are normal; a value of the wrong type is reported.
void TestBuildConfig::getTranslate_data()
{
    QTest::addColumn<QString>("value");               // JSON under texts_model.orderTitle; empty: key missing
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::addColumn<bool>("reported");               // logged as a configuration error

    QTest::newRow("text") << R"("Ваш заказ")" << std::optional<QString>("Ваш заказ") << false;
    // An empty text is a real override and must not be taken for a missing one, so the result is
    // an optional holding "".
    QTest::newRow("empty text") << R"("")" << std::optional<QString>("") << false;
    QTest::newRow("ru member") << R"({"ru": "Заказ", "en": "Order"})" << std::optional<QString>("Заказ") << false;
    // Only the ru member is looked up. Another language does not stand in for it, and its absence
    // is not an error.
    QTest::newRow("only en member") << R"({"en": "Order"})" << std::optional<QString>() << false;
    QTest::newRow("ru null") << R"({"ru": null})" << std::optional<QString>() << false;
    QTest::newRow("missing key") << "" << std::optional<QString>() << false;
    QTest::newRow("null") << "null" << std::optional<QString>() << false;
    QTest::newRow("number") << "5" << std::optional<QString>() << true;
    QTest::newRow("list") << R"(["Заказ"])" << std::optional<QString>() << true;
    QTest::newRow("boolean") << "true" << std::optional<QString>() << true;
    // The type check reaches into the object: a ru member that is not a text is reported like a
    // bare number.
    QTest::newRow("ru as a number") << R"({"ru": 1})" << std::optional<QString>() << true;
}

void TestBuildConfig::getTranslate()
{
    QFETCH(QString, value);
    QFETCH(std::optional<QString>, expected);
    QFETCH(bool, reported);
    test::Fixture fixture;
    // The value is pasted in as raw JSON, which is why text rows bring their own quotes. For the
    // row with 5 the result is {"orderTitle": 5}; an empty value leaves the key out.
    const QString texts = value.isEmpty() ? QStringLiteral("{}") : QStringLiteral(R"({"orderTitle": %1})").arg(value);
    const BuildConfig config = BuildConfig::fromJson(json(QStringLiteral(R"({"texts_model": %1})").arg(texts)));

    QCOMPARE(config.getTranslate(QStringLiteral("orderTitle")), expected);
    // Checked in both directions, so a needless message for a missing or null text fails as well.
    QCOMPARE(fixture.logged(QStringLiteral("texts_model override ignored key[orderTitle]")), reported);
}

void TestBuildConfig::equalityAndText()
{
    const BuildConfig a = BuildConfig::fromJson(json(R"({"texts_model": {"a": "1"}})"));
    // The unknown member is dropped on reading and so has no part in the comparison.
    const BuildConfig b = BuildConfig::fromJson(json(R"({"texts_model": {"a": "1"}, "unknown": true})"));
    const BuildConfig c = BuildConfig::fromJson(json(R"({"texts_model": {"a": "2"}})"));
    QVERIFY(a == b);
    QVERIFY(!(a == c));
    QCOMPARE(a.toString(), QStringLiteral("BuildConfig: ") + text(a.toJson()));
    // texts_model is written last; the second closing brace ends the document.
    QVERIFY(a.toString().endsWith(QStringLiteral(R"("texts_model":{"a":"1"}})")));
}

// Only values and JSON are handled, so no GUI application is created.
QTEST_GUILESS_MAIN(TestBuildConfig)
#include "tst_build_config.moc"
