/*
 * Checks how the design service merges its sources into one active preset with full colour blocks,
 * and how the helpers that views use read the result. A test fills the shared configuration or
 * localization object, tells the service to rebuild, and then compares both the stored blocks and
 * free functions such as activeColor and isDark, which take no service argument. Change events are
 * counted on the side, because setting an override publishes one and a configuration update does
 * not. The last tests leave the service out and check the pure font, contrast, veil and line
 * height calculations.
 */
#include "active_design.h"
#include "async.h"
#include "composition.h"
#include "json_test_support.h"
#include "models/events.h"
#include "home/design_snapshot.h"
#include "services/service_display_scale.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/tools/color_contrast.h"
#include "vorlek_core/tools/design_font.h"
#include "vorlek_core/tools/text_ink.h"

#include <QFontDatabase>

#include <QTest>

using namespace gs;

namespace {

// A registry with the design service and a build configuration it reads
// through BuildConfigSource.
struct DesignFixture : test::Fixture {
    // The source closures hold their own copies of this pointer and of localization, so a test has
    // to change the object in place (*config = ...). Pointing the member at a new object would
    // leave the service reading the old one.
    std::shared_ptr<BuildConfig> config = std::make_shared<BuildConfig>();
    std::shared_ptr<Localization> localization = std::make_shared<Localization>();
    int designEvents = 0;
    // Declared last and so destroyed first, while designEvents, which its callback increments
    // through this, still exists. The captured pointer also means that a fixture must stay where
    // it was constructed.
    ScopedSubscription subscription;

    // The configuration source is registered before the service that reads it, and both services
    // are given as factories rather than instances. The closures capture shared pointers by value,
    // so the data lives as long as the registered source does. The build configuration is handed
    // out as a pointer and the localization as a copy.
    DesignFixture()
    {
        storage();
        auto held = config;
        auto local = localization;
        registry().registerSingleton<BuildConfigSource>(std::make_shared<BuildConfigSource>(
            BuildConfigSource{[held] { return held.get(); }, [local] { return *local; }}));
        registry().registerLazySingleton<ServiceVorlekDesign>([] { return std::make_shared<ServiceVorlekDesign>(designLinks()); });
        registry().registerLazySingleton<ServiceDisplayScale>([] { return std::make_shared<ServiceDisplayScale>(); });
        subscription = ScopedSubscription(
            registry().get<ToolsEventBus>().subscribe<EventDesignUpdate>([this](const EventDesignUpdate &) { ++designEvents; }));
    }

    ServiceVorlekDesign &design() { return registry().get<ServiceVorlekDesign>(); }

    // The general configuration's design part; other sources stay empty.
    void setGeneralDesign(const QString &designJson)
    {
        *config = BuildConfig::fromJson(test::json(QStringLiteral(R"({"general_config": {"config": %1}})").arg(designJson)));
        // Assigning to *config notifies nobody, so the rebuild has to be asked for here. When the
        // merge throws, the exception passes through to the caller, which the tests of failing
        // documents rely on.
        design().onBuildConfigUpdate();
    }
};

// Every colour of a built-in palette ("light", "dark") from the fixture
// transcribed from the preset tables.
std::map<std::string, QColor> palette(const char *preset, const QString &theme)
{
    // The table stores colours as hex text without alpha, so the opaque alpha byte is added by
    // hand: "FF1E1E" parses to 0x00FF1E1E and becomes 0xFFFF1E1E. Without it each colour would be
    // fully transparent and equal to none of the block's. The parsed document stays in a local
    // because the loop walks references into it.
    std::map<std::string, QColor> colors;
    const Json fixture = test::jsonFile(QStringLiteral("design_presets.json"));
    for (const auto &[key, entry] : fixture["colors"][preset].items())
        colors[key] = QColor::fromRgba(0xFF000000u | QString::fromStdString(entry[theme.toStdString()]).toUInt(nullptr, 16));
    return colors;
}

// "" when every colour of the block is the palette's, else the first difference.
QString paletteDifference(const DesignPresetBlock &block, const char *preset, const QString &theme,
                          const std::map<std::string, QColor> &except = {})
{
    // Only keys of the palette are visited, in sorted order, so a key that stands in except but
    // not in the palette is never checked. A colour the block lacks counts as a difference and is
    // printed as "none".
    for (const auto &[key, expected] : palette(preset, theme)) {
        const QColor want = except.count(key) ? except.at(key) : expected;
        const auto actual = block.color(key);
        if (!actual || *actual != want)
            return QStringLiteral("%1 %2: %3 instead of %4")
                .arg(QString::fromLatin1(preset), QString::fromStdString(key), actual ? actual->name(QColor::HexArgb) : QStringLiteral("none"),
                     want.name(QColor::HexArgb));
    }
    return {};
}

// Gives an opaque colour in the same form as palette(), so the two compare equal: rgb(0x123456) is
// 0xFF123456.
QColor rgb(quint32 value)
{
    return QColor::fromRgba(0xFF000000u | value);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Tests that need the service build their own DesignFixture, once per row, so
// overrides and event counts start afresh.
class TstDesignService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the inputs, then the expected branch, darkness and the palette of all three
    // blocks. The blocks of inactive presets are checked too, since the service fills them as
    // well.
    void presetsAndPalettes_data()
    {
        QTest::addColumn<QString>("designJson");  // general_config.config
        QTest::addColumn<QString>("presetOverride"); // "" for none
        QTest::addColumn<QString>("themeOverride");
        QTest::addColumn<bool>("useDefault");
        QTest::addColumn<QString>("preset");       // the branch views take
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("palettes"); // basic, classic, modern

        // Without a theme each preset falls back to a palette of its own, and classic's is the
        // dark one. That is why "classic without theme" expects dark to be true although the
        // document never mentions a theme. A known theme puts all three blocks on the same
        // palette.
        const QStringList standard{"light", "dark", "light"};
        const QStringList dark{"dark", "dark", "dark"};
        const QStringList light{"light", "light", "light"};
        QTest::newRow("no design data") << "{}" << "" << "" << false << "basic" << false << standard;
        QTest::newRow("classic without theme") << R"({"preset": "classic"})" << "" << "" << false << "classic" << true << standard;
        QTest::newRow("modern without theme") << R"({"preset": "modern"})" << "" << "" << false << "modern" << false << standard;
        QTest::newRow("dark theme") << R"({"color_theme": "dark"})" << "" << "" << false << "basic" << true << dark;
        QTest::newRow("classic light") << R"({"preset": "classic", "color_theme": "light"})" << "" << "" << false << "classic"
                                       << false << light;
        QTest::newRow("unknown theme reads as none") << R"({"preset": "classic", "color_theme": "sepia"})" << "" << ""
                                                     << false << "classic" << true << standard;
        // Preset names are case-sensitive: "Modern" is not "modern", and views then take the basic
        // branch.
        QTest::newRow("unknown preset takes basic") << R"({"preset": "Modern"})" << "" << "" << false << "basic" << false
                                                    << standard;
        QTest::newRow("preset override") << R"({"preset": "basic"})" << "classic" << "" << false << "classic" << true << standard;
        QTest::newRow("theme override") << R"({"preset": "modern", "color_theme": "light"})" << "" << "dark" << false
                                        << "modern" << true << dark;
        // The switch drops the preset and theme of the document, so modern and dark end up as
        // basic with the standard palettes. The next row shows that overrides still apply on top
        // of it.
        QTest::newRow("default switch") << R"({"preset": "modern", "color_theme": "dark"})" << "" << "" << true << "basic"
                                        << false << standard;
        QTest::newRow("default switch keeps overrides") << R"({"preset": "basic"})" << "modern" << "dark" << true << "modern"
                                                        << true << dark;
    }
    void presetsAndPalettes()
    {
        QFETCH(QString, designJson);
        QFETCH(QString, presetOverride);
        QFETCH(QString, themeOverride);
        QFETCH(bool, useDefault);
        QFETCH(QString, preset);
        QFETCH(bool, dark);
        QFETCH(QStringList, palettes);
        DesignFixture f;
        // Stored before the configuration is set, because setGeneralDesign triggers the build that
        // has to see the switch.
        f.storage().putBool(QString::fromLatin1(kKeyUseDefaultConfig), useDefault);
        f.setGeneralDesign(designJson);
        // An empty column means that the setter is not called at all, which differs from calling
        // it with an empty name.
        if (!presetOverride.isEmpty())
            f.design().setDesignConfigType(presetOverride);
        if (!themeOverride.isEmpty())
            f.design().setDesignConfigColor(themeOverride);

        QCOMPARE(activePresetName(), preset);
        QCOMPARE(isDark(), dark);
        QCOMPARE(isLight(), !dark);
        // isBasic() is stricter than the branch taken. For the unknown preset "Modern"
        // activePresetName() reports "basic", yet isBasic() is false because the stored name is a
        // different one. The search is case-sensitive, so it singles out that row and leaves the
        // "modern" rows alone.
        QCOMPARE(isBasic(), preset == QLatin1String("basic") && !designJson.contains(QLatin1String("Modern")));
        QCOMPARE(isModern(), preset == QLatin1String("modern"));
        const auto &d = f.design();
        QCOMPARE(paletteDifference(d.basicBlock(), "basic", palettes[0]), QString());
        QCOMPARE(paletteDifference(d.classicBlock(), "classic", palettes[1]), QString());
        QCOMPARE(paletteDifference(d.modernBlock(), "modern", palettes[2]), QString());
        // The stored blocks are full, so views need no defaults of their own.
        QVERIFY(d.designConfig().design_config_basic && d.designConfig().design_config_classic
                && d.designConfig().design_config_modern);
    }

    // Nothing calls onBuildConfigUpdate here, so this is the state views see before the first
    // configuration arrives. The stored blocks are still empty, and colours come from the defaults
    // that reading a missing value supplies.
    void beforeAnyConfiguration()
    {
        DesignFixture f;
        QCOMPARE(test::text(f.design().designConfig().toJson()), test::text(ServiceVorlekDesign::defaultDesignConfig().toJson()));
        QCOMPARE(test::text(ServiceVorlekDesign::defaultDesignConfig().toJson()),
                 QStringLiteral(R"({"preset":"basic","design_config_basic":{},"design_config_classic":{},"design_config_modern":{}})"));
        // Full default blocks through fromOptional: basic plain_1 FFFFFF, not the light FEFEFE.
        QCOMPARE(activeColor("plain_1"), std::optional(rgb(0xFFFFFF)));
        QVERIFY(isBasic());
        QVERIFY(isLight());
    }

    // The preset is filled in but the theme is not. An absent theme has to remain distinguishable
    // from "light", because it lets classic take its dark palette while the other two take the
    // light one.
    void noDesignDataKeepsColorThemeAbsent()
    {
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral("{}"));
        QCOMPARE(f.design().designConfig().preset, std::optional<QString>(QStringLiteral("basic")));
        QCOMPARE(f.design().designConfig().color_theme, std::nullopt);
    }

    // Colours are written without "#" in these documents: moc misreads raw
    // strings that hold one.
    void blockWithOnlyGeneral_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void blockWithOnlyGeneral()
    {
        QFETCH(QString, theme);
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral(R"({"color_theme": "%1", "design_config_basic": {"general": "123456"}})").arg(theme));
        // Only "general" may differ from the palette. Every other key must have been filled in
        // from the theme's table, although the document's block names a single colour.
        QCOMPARE(paletteDifference(f.design().basicBlock(), "basic", theme, {{"general", rgb(0x123456)}}), QString());
        QCOMPARE(activeColor("general"), std::optional(rgb(0x123456)));
    }

    void higherSourceReplacesWholeBlock()
    {
        DesignFixture f;
        // The localization's block wins whole: its general, not the general
        // config's hint, which the palette fills instead.
        *f.config = BuildConfig::fromJson(test::json(
            R"({"general_config": {"config": {"preset": "modern", "design_config_basic": {"hint": "010101"}}}})"));
        f.localization->designConfig = DesignConfig::fromJson(test::json(R"({"design_config_basic": {"general": "020202"}})"));
        // One rebuild after both sources are in place, as neither assignment above reaches the
        // service by itself.
        f.design().onBuildConfigUpdate();
        const auto &basic = f.design().basicBlock();
        QCOMPARE(basic.color("general"), rgb(0x020202));
        QCOMPARE(basic.color("hint"), rgb(0xFFF1DC));
        // Keys the higher source does not have come from the lower one.
        QVERIFY(f.design().designConfig().isModern());
    }

    // With two brands both carry the classic preset and neither is applied, so the result is
    // basic, just as with no brand at all.
    void brandConfigOnlyForASingleBrand_data()
    {
        QTest::addColumn<int>("brands");
        QTest::addColumn<QString>("preset");
        QTest::newRow("none") << 0 << "basic";
        QTest::newRow("one") << 1 << "classic";
        QTest::newRow("two") << 2 << "basic";
    }
    void brandConfigOnlyForASingleBrand()
    {
        QFETCH(int, brands);
        QFETCH(QString, preset);
        DesignFixture f;
        for (int i = 0; i < brands; ++i)
            f.localization->brands.push_back(Brand::fromJson(test::json(R"({"name": "alpha", "config": {"preset": "classic"}})")));
        f.design().onBuildConfigUpdate();
        QCOMPARE(activePresetName(), preset);
    }

    // The fixture's own configuration stays empty, so modern can only have come from the
    // arguments. The event count stays at zero because a configuration update does not publish a
    // design event.
    void explicitSourcesOverload()
    {
        DesignFixture f;
        const BuildConfig config = BuildConfig::fromJson(test::json(R"({"general_config": {"config": {"preset": "modern"}}})"));
        f.design().onBuildConfigUpdate(config, Localization());
        QVERIFY(isModern());
        QCOMPARE(f.designEvents, 0);
    }

    void languageOverrides_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("ru") << "ru" << true;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("RU is another code") << "RU" << false;
    }
    void languageOverrides()
    {
        QFETCH(QString, language);
        QFETCH(bool, replaced);
        DesignFixture f;
        // The same entry is filed under the row's language code. Only "ru" matches the code in
        // use, and the match is case-sensitive.
        f.setGeneralDesign(QStringLiteral(R"({"design_config_basic": {"small": {"font_family": "Old", "size": 11},
            "languages": {"%1": {"small": {"font_family": "fonts/Golos-Regular.ttf", "size": 13}}}}})").arg(language));
        // The override names a font file, but the style holds a family: "fonts/Golos-Regular.ttf"
        // loses its directory and extension and becomes "Golos-Regular". Without a match the
        // block's own "Old" at size 11 remains.
        const TextStyle small = f.design().basicBlock().textStyle("small");
        QCOMPARE(small.fontFamily, replaced ? QStringLiteral("Golos-Regular") : QStringLiteral("Old"));
        QCOMPARE(small.fontSize, std::optional(replaced ? 13.0 : 11.0));
        // Logged as a step of the merge, under its name.
        QVERIFY(f.logged(QStringLiteral("[ServiceVorlekDesign.createDesignConfig] languageCode[ru]")));
        const QString replacement = QStringLiteral(
            R"(Замена key[small]     [{"size":11.0,"height":null,"font_family":"Old","letter_spacing":null}] -> )"
            R"([{"size":13.0,"height":null,"font_family":"Golos-Regular","letter_spacing":null}])");
        // Checked in both directions: the replacement line must appear for "ru" and must be
        // missing for the other rows, where the step logs an empty set of overrides instead.
        QCOMPARE(f.logged(replacement), replaced);
        QVERIFY(f.logged(replaced ? QStringLiteral("overrides[{\"small\":") : QStringLiteral("overrides[{}]")));
    }

    void languageOverrideReachesAnyKey()
    {
        DesignFixture f;
        // The replacement is made in the raw JSON, so a text style entry may
        // stand under a colour key; such a block no longer reads.
        const QString bad = QStringLiteral(R"({"design_config_classic": {"languages": {"ru": {"general": {"font_family": "X"}}}}})");
        // A good configuration goes in first, with a preset other than the default, so that a fall
        // back to the defaults would show up as a change.
        f.setGeneralDesign(QStringLiteral(R"({"preset": "modern"})"));
        const QString before = test::text(f.design().designConfig().toJson());
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, f.setGeneralDesign(bad));
        // The previous configuration stays.
        QCOMPARE(test::text(f.design().designConfig().toJson()), before);
        QVERIFY(isModern());
    }

    // The broken document is put into the source without telling the service. It is met only when
    // setDesignConfigType rebuilds from the sources, so the setter is what throws.
    void failedOverrideChangeKeepsEverything()
    {
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral(R"({"preset": "modern"})"));
        *f.config = BuildConfig::fromJson(test::json(
            R"({"general_config": {"config": {"design_config_basic": {"languages": {"ru": {"general": {"font_family": "X"}}}}}}})"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, f.design().setDesignConfigType(QStringLiteral("classic")));
        // The override itself must be undone too. If it stayed set after the failed rebuild,
        // preset() would answer "classic" while the active design was still modern.
        QCOMPARE(f.design().preset(), std::nullopt);
        QVERIFY(isModern());
        QCOMPARE(f.designEvents, 0);
    }

    void overlaysReachOnlyTheActivePreset_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("basic") << "basic";
        QTest::newRow("classic") << "classic";
        QTest::newRow("modern") << "modern";
    }
    void overlaysReachOnlyTheActivePreset()
    {
        QFETCH(QString, preset);
        DesignFixture f;
        // The two style overlays stand outside the preset blocks, and only the block of the active
        // preset takes them. Modern also has its own "general", which shows which of the two
        // values wins.
        f.setGeneralDesign(QStringLiteral(R"({"preset": "%1", "color_styles": {"general": "0A0B0C", "order_error": "111111"},
            "font_styles": {"small": {"font_family": "Brand", "size": 9}},
            "design_config_modern": {"general": "222222"}})").arg(preset));
        const auto &d = f.design();
        const bool basic = preset == QLatin1String("basic");
        const bool classic = preset == QLatin1String("classic");
        const bool modern = preset == QLatin1String("modern");
        // Inactive blocks keep what they had: basic the light palette's FF1E1E, classic the D1B155
        // of its default dark palette, and modern the 222222 from its own block.
        QCOMPARE(d.basicBlock().color("general"), basic ? rgb(0x0A0B0C) : rgb(0xFF1E1E));
        QCOMPARE(d.classicBlock().color("general"), classic ? rgb(0x0A0B0C) : rgb(0xD1B155));
        // color_styles wins over the preset's own value.
        QCOMPARE(d.modernBlock().color("general"), modern ? rgb(0x0A0B0C) : rgb(0x222222));
        QCOMPARE(d.basicBlock().textStyle("small").fontFamily == QLatin1String("Brand"), basic);
        QCOMPARE(d.modernBlock().textStyle("small").fontFamily == QLatin1String("Brand"), modern);
        // Members the overlay does not name keep the palette's values.
        QCOMPARE(d.basicBlock().color("general_v2"), rgb(0x008D42));
        QCOMPARE(activeColor("general"), std::optional(rgb(0x0A0B0C)));
    }

    // Follows the event count through a whole cycle. Each setter call adds one, including a reset
    // with nullopt, while the new configuration in between adds none: 1, 2, still 2, then 4.
    void overridesAndTheirReset()
    {
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral(R"({"preset": "modern", "color_theme": "light"})"));
        f.design().setDesignConfigType(QStringLiteral("classic"));
        QCOMPARE(activePresetName(), QStringLiteral("classic"));
        QCOMPARE(f.designEvents, 1);
        f.design().setDesignConfigColor(QStringLiteral("dark"));
        QVERIFY(isDark());
        QCOMPARE(f.designEvents, 2);
        // A new build configuration keeps the overrides.
        f.setGeneralDesign(QStringLiteral(R"({"preset": "basic"})"));
        QCOMPARE(activePresetName(), QStringLiteral("classic"));
        QCOMPARE(f.designEvents, 2);
        f.design().setDesignConfigType(std::nullopt);
        f.design().setDesignConfigColor(std::nullopt);
        // With both overrides gone the latest configuration shows through, which is basic without
        // a theme and therefore light, not the modern one from the start.
        QCOMPARE(activePresetName(), QStringLiteral("basic"));
        QVERIFY(isLight());
        QCOMPARE(f.designEvents, 4);
    }

    void textSwitch_data()
    {
        QTest::addColumn<QString>("style"); // a text style's JSON
        QTest::addColumn<double>("size");
        // The expected factor on this display is 1.40625, so size 20 becomes 28.125. A style
        // without a size is scaled as if it were 28, which gives 39.375.
        QTest::newRow("size 20") << R"({"font_family": "A", "size": 20})" << 20 * 1.40625;
        QTest::newRow("no size") << R"({"font_family": "A"})" << 28 * 1.40625;
    }
    void textSwitch()
    {
        QFETCH(QString, style);
        QFETCH(double, size);
        DesignFixture f;
        // The display scale has to be initialised before DisplayMeasure::of reads it for the
        // snapshot below.
        registry().get<ServiceDisplayScale>().init(DisplayContext{QSizeF(1920, 1080), 1.0});
        const TextStyle given = TextStyleConverter::fromJson(test::json(style), {});
        const DesignSnapshot design = DesignSnapshot::of(f.design(), DisplayMeasure::of(registry().get<ServiceDisplayScale>()));
        // No configuration was set, so basic is active and only its callback supplies the style.
        // Had another branch run, its empty TextStyle would fail the family check.
        const TextStyle scaled = design.scaled(configSwitch([&](const DesignConfigBasic &) { return given; },
                                                            [](const DesignConfigClassic &) { return TextStyle(); },
                                                            [](const DesignConfigModern &) { return TextStyle(); }));
        QCOMPARE(scaled.fontSize, std::optional(size));
        QCOMPARE(scaled.fontFamily, given.fontFamily);
    }

    void presetAccessors_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<double>("divider");
        // The empty string marks presets for which the accessor must not run its callback and
        // gives back an empty value instead.
        QTest::addColumn<QString>("onlyBasic");
        QTest::addColumn<QString>("onlyModern");
        QTest::newRow("basic") << "basic" << 1.0 << "b" << "";
        QTest::newRow("classic") << "classic" << 1.5 << "" << "";
        QTest::newRow("modern") << "modern" << 2.0 << "" << "m";
    }
    void presetAccessors()
    {
        QFETCH(QString, preset);
        QFETCH(double, divider);
        QFETCH(QString, onlyBasic);
        QFETCH(QString, onlyModern);
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral(R"({"preset": "%1"})").arg(preset));
        QCOMPARE(dividerSize(), divider);
        // The gs:: prefix is needed because the local QString of the same name hides the function.
        // The test slots named after the function they check need it for the same reason.
        QCOMPARE(gs::onlyBasic([](const DesignConfigBasic &) { return QStringLiteral("b"); }), onlyBasic);
        QCOMPARE(gs::onlyModern([](const DesignConfigModern &) { return QStringLiteral("m"); }), onlyModern);
    }

    void secretsMaskedInLog()
    {
        DesignFixture f;
        f.setGeneralDesign(QStringLiteral(R"({"click_house_user_name": "stats", "click_house_password": "s3cret-value"})"));
        // The value itself is kept for whoever needs it...
        QCOMPARE(f.design().designConfig().click_house_password, std::optional<QString>(QStringLiteral("s3cret-value")));
        // ...but never reaches a log line.
        for (const QString &line : f.messages())
            QVERIFY2(!line.contains(QLatin1String("s3cret-value")), qPrintable(line));
        // Masking goes by key: the password's value is replaced by asterisks, while the user name
        // beside it is logged as it is.
        QVERIFY(f.logged(QStringLiteral(R"("click_house_password":"***")")));
        QVERIFY(f.logged(QStringLiteral(R"("click_house_user_name":"stats")")));
    }

    void fontOfStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<double>("letterSpacing");
        QTest::newRow("axes") << R"({"font_family": "Pragmatica", "size": 20, "letter_spacing": 2, "weight": 650, "width": 80})"
                              << QStringList{"Pragmatica", "Inter"} << 20 << 0.4;
        QTest::newRow("no axes") << R"({"font_family": "Helsa Display", "size": 50.4})" << QStringList{"Helsa Display", "Pragmatica", "Inter"}
                                 << 50 << 0.0;
        QTest::newRow("weight out of range") << R"({"font_family": "A", "size": 12, "weight": 1200})"
                                             << QStringList{"A", "Pragmatica", "Inter"} << 12 << 0.0;
    }
    void fontOfStyle()
    {
        QFETCH(QString, style);
        QFETCH(QStringList, families);
        QFETCH(int, pixelSize);
        QFETCH(double, letterSpacing);
        const QFont font = fontOf(TextStyleConverter::fromJson(test::json(style), {}));
        // The style converter's fallback is "Pragmatica", which the first row names itself.
        QCOMPARE(font.families(), families);
        QCOMPARE(font.pixelSize(), pixelSize);
        // QFont accepts weights from 1 to 1000, so the 1200 of the last row has to be brought into
        // that range before it is set.
        QVERIFY(int(font.weight()) >= 1 && int(font.weight()) <= 1000);
        // No family here has narrow faces: never a squeezed width. Which
        // weights exist depends on the machine's fonts; the bundled ones are
        // checked in tst_assets.
        QCOMPARE(font.stretch(), 100);
        // QFont keeps spacing in 1/64 pixel steps.
        QCOMPARE(font.letterSpacingType(), QFont::AbsoluteSpacing);
        // A value of 0.4 is 25.6 such steps and cannot be stored exactly, so a difference of less
        // than one step is accepted.
        QVERIFY2(qAbs(font.letterSpacing() - letterSpacing) < 1.0 / 64, qPrintable(QString::number(font.letterSpacing())));
    }

    // A colour the design leaves open is moved just far enough to read on
    // what it stands on, keeping its hue; a readable one stays as it is.
    void readableVariant_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");
        // QColor built from a plain RGB number ignores the alpha byte and is opaque, so these
        // literals need no FF in front, unlike the values given to fromRgba in rgb().
        QTest::newRow("modern light error on its panel") << QColor(0x7F0000) << QColor(0x202020) << false;
        QTest::newRow("basic general on its panel") << QColor(0xFF1E1E) << QColor(0xFEFEFE) << false;
        QTest::newRow("dark text on white") << QColor(0x101010) << QColor(0xFEFEFE) << true;
        QTest::newRow("the panel's own colour") << QColor(0x202020) << QColor(0x202020) << false;
    }
    void readableVariant()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        const QColor readable = gs::readableVariant(color, background);
        QVERIFY2(contrastRatio(readable, background) >= kMinTextContrast, qPrintable(readable.name()));
        QCOMPARE(readable == color, kept);
        // Only the two red rows have a hue to keep. The grey row has equal channels and starts at
        // a contrast of 1, so for it just the minimum contrast is checked.
        if (!kept && color.red() > color.green()) {
            QVERIFY2(readable.red() > readable.green() && readable.red() > readable.blue(), qPrintable(readable.name()));
            // Not further than needed: a little less change would not read.
            QVERIFY(contrastRatio(readable, background) < kMinTextContrast + 0.5);
        }
    }

    // A name drawn over a picture reads on the picture's worst pixel seen
    // through the veil under it, and the veil is no heavier than needed.
    void scrimFor_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("darkVeil");
        QTest::newRow("white name") << QColor(Qt::white) << true;
        QTest::newRow("basic's light name") << QColor(0xFEFEFE) << true;
        QTest::newRow("black name") << QColor(Qt::black) << false;
        QTest::newRow("mid grey") << QColor(0x777777) << true;
        QTest::newRow("brand red") << QColor(0xFF1E1E) << true;
        QTest::newRow("dark brown") << QColor(0x3A2A1A) << false;
    }
    void scrimFor()
    {
        QFETCH(QColor, text);
        QFETCH(bool, darkVeil);
        const QColor veil = gs::scrimFor(text);
        // A red channel of zero stands for a black veil; otherwise the veil is a light one. Light
        // text needs the dark veil and dark text the light one, and the mid grey and the brand red
        // count as light.
        QCOMPARE(veil.red() == 0, darkVeil);
        // The text's own colour is among the pixels, since without a veil it would make the name
        // vanish. The tiny tolerance allows for rounding when the contrast lands exactly on the
        // limit.
        for (const QColor &pixel : {QColor(Qt::white), QColor(Qt::black), QColor(0x808080), QColor(0xFFE0A0), text})
            QVERIFY2(contrastRatio(text, blended(pixel, veil)) >= kMinTextContrast - 1e-9,
                     qPrintable(pixel.name() + QLatin1String(" under ") + veil.name(QColor::HexArgb)));
        // Shows that the veil is no heavier than needed: with 0.02 less opacity the hardest pixel
        // must fail. For a dark veil that pixel is white, for a light veil black. The lower bound
        // keeps the alpha from going negative.
        QColor lighter = veil;
        lighter.setAlphaF(std::max(0.0f, veil.alphaF() - 0.02f));
        const QColor worst = darkVeil ? QColor(Qt::white) : QColor(Qt::black);
        QVERIFY(contrastRatio(text, blended(worst, lighter)) < kMinTextContrast);
    }

    // Lines of a tight title move apart only where glyphs of two lines
    // would touch: an accent under a letter of the line above.
    void inkLineHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<bool>("apart");
        QTest::newRow("plain capitals") << QStringLiteral("КОТ\nКОТ") << false << false;
        QTest::newRow("breve under a letter") << QStringLiteral("КОТ\nЙОТ") << false << true;
        QTest::newRow("diaeresis under a letter") << QStringLiteral("ТРИ\nЁЖИК") << false << true;
        QTest::newRow("breve under nothing") << QStringLiteral("К\nКОЙ") << false << false;
        // The same text gives different answers by alignment. On the left the single letter stands
        // over the plain first letter below, but centred it stands right over the one with the
        // breve.
        QTest::newRow("breve beside, left") << QStringLiteral("Т\nОЙО") << false << false;
        QTest::newRow("breve under, centred") << QStringLiteral("Т\nОЙО") << true << true;
        QTest::newRow("one line") << QStringLiteral("ЙЁЙ") << false << false;
        // Far along two long lines: every glyph is weighed against those it stands under.
        QTest::newRow("breve under the end of long lines") << QStringLiteral("КОТ КОТ КОТ КОТ\nКОТ КОТ КОТ ЙОТ") << false << true;
        QTest::newRow("long lines, breve past the end above")
            << QStringLiteral("КОТ\nКОТ КОТ ЙОТ") << false << false;
    }
    void inkLineHeight()
    {
        QFETCH(QString, text);
        QFETCH(bool, centred);
        QFETCH(bool, apart);
        // The font comes from the bundled resources, so the glyph shapes, and with them the
        // answer, do not depend on what the machine has installed. Its family name is read back
        // from the database instead of being written here.
        QFile file(QStringLiteral(":/assets/fonts/Inter-Regular.otf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        QVERIFY(id >= 0);
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        font.setPixelSize(40);
        // Less than the 40 pixel font size, so the lines are tight enough for an accent to reach
        // the letter above.
        const double designed = 35;
        const double height = gs::inkLineHeight(font, text, 600, designed, QTextOption::WordWrap,
                                                centred ? Qt::AlignHCenter : Qt::AlignLeft);
        // When nothing touches, the designed height must come back unchanged. Otherwise the result
        // has to lie above 35 and below 48, which is 1.2 times the font size.
        if (!apart) {
            QCOMPARE(height, designed);
            return;
        }
        QVERIFY2(height > designed, qPrintable(QString::number(height)));
        // Just apart, not double-spaced.
        QVERIFY2(height < 1.2 * font.pixelSize(), qPrintable(QString::number(height)));
    }
};

// Creates the application object before any slot runs, which the font classes depend on. The class
// with Q_OBJECT is defined in a source file, so its generated moc code has to be included after
// it.
QTEST_MAIN(TstDesignService)
#include "tst_design_service.moc"
