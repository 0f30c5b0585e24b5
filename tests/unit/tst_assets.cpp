// Packaged assets, brand fonts, links and the loader's start-up error.
#include "json_test_support.h"
#include "test_support.h"
#include "vorlek_test_support.h"

#include "async.h"
#include "services/service_assets.h"
#include "tools/global_link.h"
#include "vorlek_core/models/text_style_converter.h"
#include "vorlek_core/tools/app_builder_exception.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/file_tools.h"
#include "vorlek_core/tools/fonts_loader.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>

using namespace gs;

namespace {

// Puts the family under the classic design's "name" style, so a font loader reading the config
// finds exactly one family to look for. An empty preloader adds no key at all, which is how a
// config without a preloader is made.
BuildConfig configNaming(const QString &family, const QString &preloader = {})
{
    Json config = {{"design_config_classic", {{"name", {{"font_family", family.toStdString()}, {"size", 50}}}}}};
    if (!preloader.isEmpty())
        config["preloader_file"] = preloader.toStdString();
    return BuildConfig::fromJson(Json{{"general_config", {{"config", config}}}});
}

} // namespace

// Qt Test runs the slots as tests and calls a slot ending in _data first, to fill the table that
// its partner reads with QFETCH, one run per row. A new column must therefore be added in both
// slots, with the same name and type.
class TstAssets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void brandFonts_data()
    {
        QTest::addColumn<QString>("manifestFamily");
        QTest::addColumn<QString>("packaged");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("expectedLine");
        QTest::addColumn<bool>("registered");

        // The manifest family only contains the wanted name: "Brand-Bold Pro" is enough to skip
        // "Brand-Bold". The packaged file would match too, yet nothing is registered, so the
        // manifest is consulted before the packaged files.
        QTest::newRow("declared by the manifest") << "Brand-Bold Pro" << "assets/fonts/Brand-Bold.ttf" << ""
                                                  << "Skip font family Brand-Bold from FontManifest" << false;
        // Both a packaged and a local file match here. The packaged one must win, which the body
        // checks by the absence of the "Found local file" line.
        QTest::newRow("packaged") << "Inter" << "assets/fonts/Brand-Bold.ttf" << "Brand-Bold.ttf" << "Founded fonts {Brand-Bold}" << true;
        QTest::newRow("local file") << "Inter" << "" << "Brand-Bold.ttf" << "Found local file for font family Brand-Bold.ttf" << true;
        // A local file counts only when its name matches in full: "Brand.Bold" is not
        // "Brand-Bold", although both end in ".ttf".
        QTest::newRow("local file with a dotted name") << "Inter" << "" << "Brand.Bold.ttf"
                                                       << "Not found asset for font family Brand-Bold trying load in local" << false;
        // The local name is right but ".woff" is not an accepted extension, and the packaged font
        // has another name, so both lookups come up empty.
        QTest::newRow("found nowhere") << "Inter" << "assets/fonts/Other.ttf" << "Brand-Bold.woff"
                                       << "Not found asset for font family Brand-Bold trying load in local" << false;
    }

    void brandFonts()
    {
        QFETCH(QString, manifestFamily);
        QFETCH(QString, packaged);
        QFETCH(QString, local);
        QFETCH(QString, expectedLine);
        QFETCH(bool, registered);

        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        const QByteArray font = test::sampleFontBytes();
        // Stops here if the sample font could not be read, because empty bytes would make the
        // registering rows fail for an unrelated reason.
        QVERIFY(!font.isEmpty());
        sandbox.package(QStringLiteral("FontManifest.json"), QStringLiteral(R"([{"family": "%1"}])").arg(manifestFamily).toUtf8());
        if (!packaged.isEmpty())
            sandbox.package(packaged, font);
        if (!local.isEmpty())
            sandbox.localFont(local, font);

        // The configured value has a folder and an extension, while the expected lines name plain
        // "Brand-Bold". The loader must strip both, and the .otf request must still be met by a
        // .ttf file.
        gs::waitFor(FontsLoader::loadFonts(configNaming(QStringLiteral("fonts/Brand-Bold.otf"))));

        QVERIFY2(fixture.logged(expectedLine), qPrintable(fixture.messages().join(QLatin1Char('\n'))));
        // The helper logs under its own class and name.
        QVERIFY(fixture.logged(QStringLiteral("[FontsLoader.localFonts] Found ")));
        // True only for the "local file" row. For "packaged" it works out as true && false, so the
        // line must be absent there.
        QCOMPARE(fixture.logged(QStringLiteral("Found local file for font family")), registered && packaged.isEmpty());
        // QFont::substitute returns the name itself when no substitution exists, so "brand-bold"
        // means nothing was registered. Otherwise the brand name must lead to the family inside
        // the sample font, Inter.
        QCOMPARE(QFont::substitute(QStringLiteral("Brand-Bold")).toLower(), registered ? QStringLiteral("inter") : QStringLiteral("brand-bold"));
        // QFont keeps substitutions for the whole process. Left in place, the one from the "local
        // file" row would make the dotted-name row after it see "inter" where it expects
        // "brand-bold".
        QFont::removeSubstitutions(QStringLiteral("Brand-Bold"));
    }

    void corruptFontFailsRegistration()
    {
        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        // The file is found by its name and starts with the OpenType signature "OTTO", but no font
        // tables follow. The failure therefore has to come from registering the bytes, not from
        // the lookup.
        sandbox.localFont(QStringLiteral("Brand-Bold.ttf"), QByteArray("OTTO but nothing else"));
        QVERIFY_THROWS_EXCEPTION(AppError, gs::waitFor(FontsLoader::loadFonts(configNaming(QStringLiteral("Brand-Bold")))));
    }

    void assetExistence_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("exists");

        // A query may be a key or a path, and either way the file itself must have loaded: "promo"
        // and its path succeed, while "gone" and its path fail although the table lists them.
        QTest::newRow("key whose path loaded") << "promo" << true;
        QTest::newRow("path that loaded") << "assets/basic/image_promo.png" << true;
        QTest::newRow("key whose path is missing") << "gone" << false;
        QTest::newRow("missing path") << "assets/images/gone.svg" << false;
        QTest::newRow("in neither table") << "assets/images/never.svg" << false;
        // The preloader is not in the key table. Only the last segment of its configured address
        // is used, so ".../brand/loader.svg" is looked up as "assets/images/loader.svg", and the
        // full address is not a known asset.
        QTest::newRow("preloader by its last segment") << "assets/images/loader.svg" << true;
        QTest::newRow("the preloader's original path") << "https://cdn.example/brand/loader.svg" << false;
    }

    void assetExistence()
    {
        QFETCH(QString, query);
        QFETCH(bool, exists);

        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        sandbox.package(QStringLiteral("assets/build_assets.json"),
                        R"({"promo": "assets/basic/image_promo.png", "gone": "assets/images/gone.svg"})");
        sandbox.package(QStringLiteral("assets/basic/image_promo.png"), "png");
        sandbox.package(QStringLiteral("assets/images/loader.svg"), "<svg/>");
        const BuildConfig config = configNaming(QStringLiteral("Inter"), QStringLiteral("https://cdn.example/brand/loader.svg"));
        ServiceAssets assets([config] { return config; });
        // Nothing exists before init() has run, not even a key whose file is packaged.
        QVERIFY(!assets.isAssetExists(QStringLiteral("promo")));

        gs::waitFor(assets.init());

        QCOMPARE(assets.isAssetExists(query), exists);
        // The table lists "gone" without a packaged file. One missing asset must not be reported
        // as a failure of the whole load.
        QVERIFY(!fixture.logged(QStringLiteral("Failed load assets")));
        // A second init() must be harmless: it completes, and logs that it was skipped.
        gs::waitFor(assets.init());
        QVERIFY(fixture.logged(QStringLiteral("Skip - already init")));
    }

    void brokenKeyTable_data()
    {
        QTest::addColumn<QByteArray>("table");
        // An empty array means that no table is packaged at all, since the body packages one only
        // when it has bytes.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"promo\": ");
        // This row and the next are valid JSON of the wrong shape, so a parser that merely accepts
        // the text is not enough: the table must be an object whose values are strings.
        QTest::newRow("a list") << QByteArray("[\"assets/basic/image_promo.png\"]");
        QTest::newRow("a path that is not text") << QByteArray(R"({"promo": 1})");
    }

    void brokenKeyTable()
    {
        QFETCH(QByteArray, table);
        test::Fixture fixture;
        test::VorlekSandbox sandbox;
        if (!table.isEmpty())
            sandbox.package(QStringLiteral("assets/build_assets.json"), table);
        sandbox.package(QStringLiteral("assets/images/loader.svg"), "<svg/>");
        const BuildConfig config = configNaming(QStringLiteral("Inter"), QStringLiteral("images/loader.svg"));
        ServiceAssets assets([config] { return config; });

        gs::waitFor(assets.init());

        QVERIFY(fixture.logged(QStringLiteral("Failed load assets")));
        QVERIFY(!assets.isAssetExists(QStringLiteral("promo")));
        // Start-up goes on: the preloader is still checked.
        QVERIFY(assets.isAssetExists(QStringLiteral("assets/images/loader.svg")));
        // The configuration stays available, and unchanged, after the key table has failed.
        QVERIFY(assets.buildConfig() == config);
    }

    void designedAsset_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("path");
        QTest::newRow("none") << QString() << "assets/basic/image_promo.png";
        QTest::newRow("classic") << "classic" << "assets/classic/image_promo.png";
        QTest::newRow("modern") << "modern" << "assets/modern/image_promo.png";
        // Presets are compared exactly, and an unknown one falls back to the basic image just as a
        // missing one does.
        QTest::newRow("letter case matters") << "Classic" << "assets/basic/image_promo.png";
    }

    void designedAsset()
    {
        QFETCH(QString, preset);
        QFETCH(QString, path);
        // The "none" row holds a null QString, which is turned into an empty optional here. A
        // preset that is present but empty would be passed on as a value.
        QCOMPARE(gs::designedAsset(preset.isNull() ? std::nullopt : std::optional<QString>(preset)), path);
    }

    void globalLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("application");

        QTest::newRow("leading slash") << "/img/a.png" << "https://cfg.example" << "https://cfg.example/img/a.png" << "https://cfg.example/img/a.png";
        // The two functions share a name but differ here: the core one simply joins the parts and
        // keeps "//", while the application one leaves a single slash.
        QTest::newRow("both slashes") << "/img/a.png" << "https://cfg.example/" << "https://cfg.example//img/a.png" << "https://cfg.example/img/a.png";
        // An empty link stays empty instead of turning into the bare base address.
        QTest::newRow("empty link") << "" << "https://cfg.example" << "" << "";
        QTest::newRow("absolute, any case") << "HTTPS://cdn/a.png" << "https://cfg.example/" << "HTTPS://cdn/a.png" << "HTTPS://cdn/a.png";
        QTest::newRow("triple slash collapsed") << "fonts/a.ttf" << "http:///" << "http://fonts/a.ttf" << "http://fonts/a.ttf";
    }

    void globalLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, base);
        QFETCH(QString, core);
        QFETCH(QString, application);
        QCOMPARE(vorlek::useGlobalLinkIfNeed(link, base), core);
        QCOMPARE(gs::useGlobalLinkIfNeed(link, base), application);
    }

    void builderErrorsDoNotNest()
    {
        const QString bang(62, QLatin1Char('!'));
        try {
            try {
                // The first error wraps the AppError. The handler below then wraps that result
                // again, as a caller adding its own title would.
                throwError(QStringLiteral("CAN NOT LOAD FILE"), std::make_exception_ptr(AppError(QStringLiteral("404 Not Found"))));
            } catch (...) {
                throwError(QStringLiteral("Failed load font: [fonts/a.ttf]"), std::current_exception());
            }
            QFAIL("expected an error");
        } catch (const AppBuilderException &e) {
            // The cause is the innermost text, not the text of the first wrapper. "CAN NOT LOAD
            // FILE" is therefore missing from the full message too, which shows only the outer
            // title and the original cause.
            QCOMPARE(e.cause(), QStringLiteral("404 Not Found"));
            QCOMPARE(e.toString(), QStringLiteral("[VORLEK SDK]\n") + bang + "\n" + bang + "\nFailed load font: [fonts/a.ttf]\nException:\n404 Not Found\n"
                         + bang + "\n" + bang + "\n");
        }
    }

    void savedFileReplacesContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Brand-Bold.ttf"));
        // The first content is longer on purpose. If the second save overwrote without truncating,
        // the file would read "second longer content".
        gs::waitFor(vorlek::saveFile(QByteArray("first, longer content"), path));
        QCOMPARE(gs::waitFor(vorlek::saveFile(QByteArray("second"), path)), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("second"));
        // Missing parent folders are not created; the save fails with the builder's own exception
        // type.
        QVERIFY_THROWS_EXCEPTION(AppBuilderException, gs::waitFor(vorlek::saveFile(QByteArray("x"), dir.filePath(QStringLiteral("no/such/folder/a.ttf")))));
    }

    // What a new installation starts with: the compiled-in package.
    void shippedPackage()
    {
        test::Fixture fixture;
        const VorlekPlatform &package = VorlekPlatform::current();
        const auto config = package.loadAsset(QStringLiteral("assets/build_config.json"));
        QVERIFY(config);
        const BuildConfig shipped = BuildConfig::fromJson(Json::parse(config->toStdString()));
        QVERIFY(shipped.generalConfig.designConfig.isModern());

        const auto table = package.loadAsset(QStringLiteral("assets/build_assets.json"));
        QVERIFY(table);
        const Json keys = Json::parse(table->toStdString());
        // An empty table would let the loop below pass without checking a single file.
        QVERIFY(!keys.empty());
        for (const auto &[key, path] : keys.items()) {
            const QString file = QString::fromStdString(path.get<std::string>());
            const auto bytes = package.loadAsset(file);
            QVERIFY2(bytes, qPrintable(file));
            // Being present is not enough: the bytes must also decode as an image.
            QVERIFY2(!QImage::fromData(*bytes).isNull(), qPrintable(file));
        }
        for (const char *preset : {"basic", "classic", "modern"})
            QCOMPARE(QImage::fromData(*package.loadAsset(gs::designedAsset(QString::fromLatin1(preset)))).width(), 800);

        // The order of the returned families matters to this comparison. The parentheses around
        // the list keep the macro from splitting it at its commas.
        QCOMPARE(FontsLoader::registerManifestFonts(),
                 (QStringList{QStringLiteral("Inter"), QStringLiteral("Pragmatica"), QStringLiteral("PT Sans Narrow")}));
        QCOMPARE(QFont::substitute(QStringLiteral("Pragmatica")).toLower(), QStringLiteral("inter"));
        // QFontInfo reports the font that Qt really picked, so this checks that the substitution
        // takes effect and is not just recorded.
        QVERIFY(QFontInfo(QFont(QStringLiteral("Pragmatica"))).family() == QStringLiteral("Inter"));
    }

    // The bundled family has five weights and no narrow faces; a bundled
    // narrow family has two weights at width class 75. A design's width is
    // drawn by the narrow family where it is nearer 75 than 100, else normal,
    // never squeezed; a weight as the family's nearest face.
    void designFontsDrawWhatTheFontHas_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("stretch");
        const QString inter = QStringLiteral("Inter");
        const QString narrow = QStringLiteral("PT Sans Narrow");
        // Halfway between 75 and 100 is 87.5, so widths 50, 65 and 80 go to the narrow family and
        // 90 to Inter. The stretch is then the chosen family's own 75 or 100, not the design's
        // number.
        QTest::newRow("basic name") << R"({"font_family": "Pragmatica", "size": 40, "weight": 700, "width": 50})" << narrow << 700 << 75;
        // The narrow family has only two weights, 400 and 700, so 650 becomes 700, being 50 away
        // from it and 250 from 400.
        QTest::newRow("modern medium") << R"({"font_family": "Pragmatica", "size": 20, "weight": 650, "width": 80})" << narrow << 700
                                       << 75;
        QTest::newRow("classic basic") << R"({"font_family": "Pragmatica", "size": 50, "weight": 378, "width": 65})" << narrow << 400
                                       << 75;
        QTest::newRow("nearly normal width") << R"({"font_family": "Pragmatica", "size": 12, "weight": 550, "width": 90})" << inter
                                             << 500 << 100;
        // A family that is not bundled falls back to Inter. With no width given the normal one is
        // used, and 760 moves to 800.
        QTest::newRow("unknown brand family") << R"({"font_family": "Helsa Display", "size": 50, "weight": 760})" << inter << 800
                                              << 100;
        QTest::newRow("no axes") << R"({"font_family": "Inter", "size": 12})" << inter << 400 << 100;
    }
    void designFontsDrawWhatTheFontHas()
    {
        QFETCH(QString, style);
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(int, stretch);
        test::Fixture fixture;
        // The bundled families must be registered before a font is built from a style, or there
        // would be no faces to choose from.
        FontsLoader::registerManifestFonts();
        const QFont font = fontOf(TextStyleConverter::fromJson(test::json(style), {}));
        QCOMPARE(int(font.weight()), weight);
        QCOMPARE(font.stretch(), stretch);
        // Drawn as asked: Qt finds a face of exactly that family, weight and
        // width, so it stretches nothing itself.
        const QFontInfo drawn(font);
        QCOMPARE(drawn.family(), family);
        QCOMPARE(int(drawn.weight()), weight);
        QCOMPARE(drawn.style(), QFont::StyleNormal);
    }
};

// QFont and QFontInfo need a GUI application object, which this macro creates before the tests
// run.
QTEST_MAIN(TstAssets)
#include "tst_assets.moc"
