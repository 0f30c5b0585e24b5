/*
 * Checks how a design configuration is read from JSON, held in typed form and written back. Inputs
 * run through fromJson, and results are compared as JSON text, so key order and number format
 * count too. The built-in preset blocks are held against design_presets.json, which gives one test
 * row for each text style and colour, while the copy and merge tests lay partial blocks over full
 * ones. Wrong input takes one of two ways: some members raise an error that names their path,
 * others silently fall back or stay empty.
 */
#include "json_test_support.h"
#include "test_support.h"
#include "tools/tools_mapper.h"
#include "vorlek_core/models/design_config.h"
#include "vorlek_core/models/text_style_converter.h"

#include <QTest>

using namespace gs;
using test::json;
using test::text;

namespace {

// Errors from reading are passed on as they are, which readErrorsNameThePath relies on.
DesignConfig read(const QString &jsonText)
{
    return DesignConfig::fromJson(json(jsonText));
}

// Expects six hex digits without "#" and adds full opacity, so "1A2B3C" becomes 0xFF1A2B3C. Text
// that is not hexadecimal turns into opaque black, because toUInt returns 0 for it.
QColor rgb(const QString &hex)
{
    return QColor::fromRgba(0xFF000000u | hex.toUInt(nullptr, 16));
}

// Rows of a built-in preset from the fixture transcribed from the preset
// tables: one row per text style and one per colour.
void addPresetRows(const QString &preset)
{
    // Each entry travels as text and is parsed again in checkPresetRow, so the table needs only
    // string columns.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // the fixture's entry as JSON text
    // Kept in a named variable because the loop below walks references into it. The object is
    // const, so looking up a missing key does not create it: the preset's name has to exist in
    // both sections.
    const Json fixture = test::jsonFile(QStringLiteral("design_presets.json"));
    // The two names are the fixture's sections and also the row's kind, by which checkPresetRow
    // chooses its comparison.
    for (const char *kind : {"text_styles", "colors"}) {
        for (const auto &[key, entry] : fixture[kind][preset.toStdString()].items()) {
            const QString k = QString::fromStdString(key);
            QTest::addRow("%s %s", kind, qPrintable(k)) << QString::fromLatin1(kind) << k << text(entry);
        }
    }
}

// A failed check leaves only this helper. The test is marked as failed, but the caller goes on
// with its next line.
void compareStyle(const std::optional<TextStyle> &actual, const Json &expected)
{
    QVERIFY(actual);
    QCOMPARE(actual->fontFamily, QString::fromStdString(expected["family"]));
    QCOMPARE(actual->fontFamilyFallback, QStringList{"Pragmatica"});
    const double size = expected["size"];
    QCOMPARE(actual->fontSize, std::optional(size));
    QVERIFY(actual->height);
    // The fixture gives the line height in the same unit as the size, while the style keeps the
    // ratio. A line of 24 for a size of 20 would be 1.2.
    QCOMPARE(*actual->height, double(expected["line_height"]) / size);
    // Null means that no spacing is set, which is not the same as a spacing of 0. The fixture
    // states it in pixels, unlike the percentage in a configuration.
    if (expected["letter_spacing_px"].is_null()) {
        QCOMPARE(actual->letterSpacing, std::nullopt);
    } else {
        QVERIFY(actual->letterSpacing);
        QCOMPARE(*actual->letterSpacing, double(expected["letter_spacing_px"]));
    }
    // The axes are compared as an ordered list, weight before width. An axis that is null in the
    // fixture must be absent from the style, not present with some default.
    std::vector<FontVariation> axes;
    for (const char *axis : {"wght", "wdth"})
        if (!expected[axis].is_null())
            axes.push_back({QString::fromLatin1(axis), double(expected[axis])});
    QVERIFY(actual->fontVariations == axes);
}

// Checks one fixture row against the default full block and light() / dark().
template<class Optional, class Full>
void checkPresetRow()
{
    // QFETCH reads the row of the test that is running, so it works from a helper too. The calling
    // slot must have filled its table with addPresetRows.
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const Json entry = json(expected);
    const std::string k = key.toStdString();
    // A default-constructed full block holds the preset's own values, while light() and dark()
    // fill the optional form.
    const Full defaults;
    const Optional light = Optional::light();
    const Optional dark = Optional::dark();

    if (kind == QLatin1String("text_styles")) {
        // Text styles are the same in every form.
        compareStyle(defaults.textStyle(k), entry);
        compareStyle(light.textStyle(k), entry);
        compareStyle(dark.textStyle(k), entry);
    } else {
        // The full block returns a plain colour, because each of its keys has a value. The
        // optional block returns one that may be missing, hence the wrapped expectations in the
        // next two lines.
        QCOMPARE(defaults.color(k), rgb(QString::fromStdString(entry["default"])));
        QCOMPARE(light.color(k), std::optional(rgb(QString::fromStdString(entry["light"]))));
        QCOMPARE(dark.color(k), std::optional(rgb(QString::fromStdString(entry["dark"]))));
    }
}

// The block's keys in the written order are the tables' order, with
// `languages` between text styles and colours (empty in the default block,
// absent from light() and dark()).
template<class Optional, class Full>
void checkPresetKeyOrder(const QString &preset)
{
    const Json fixture = test::jsonFile(QStringLiteral("design_presets.json"));
    QStringList expected;
    for (const auto &[key, entry] : fixture["text_styles"][preset.toStdString()].items())
        expected << QString::fromStdString(key);
    // The number of text styles is also the place where "languages" belongs once it is inserted.
    // With two styles and three colours it would go to index 2, just before the first colour.
    const qsizetype styles = expected.size();
    for (const auto &[key, entry] : fixture["colors"][preset.toStdString()].items())
        expected << QString::fromStdString(key);

    QStringList written;
    // Held in a variable for the loop, since items() only refers to the object it is called on.
    const Json light = Optional::light().toJson();
    for (const auto &[key, value] : light.items())
        written << QString::fromStdString(key);
    QCOMPARE(written, expected);

    // The full block writes one more key than the optional one, so the same list is reused with
    // that key added.
    expected.insert(styles, QStringLiteral("languages"));
    written.clear();
    const Json full = Full().toJson();
    for (const auto &[key, value] : full.items())
        written << QString::fromStdString(key);
    QCOMPARE(written, expected);
    QCOMPARE(text(full["languages"]), QStringLiteral("{}"));
}

} // namespace

// Most bodies stand below the class in the order of the declarations. Each test builds its own
// configuration, so none depends on another having run.
class TestDesignConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void letterSpacingSurvivesRewriting_data()
    {
        // The pixels are size * percent / 100. For 13 and 0.1 that is 0.013, which binary floating
        // point cannot hold exactly, so turning it back into a percentage could bring in a small
        // error.
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("percent");
        QTest::newRow("10, 7 %") << 10.0 << 7.0;
        QTest::newRow("13, 0.1 %") << 13.0 << 0.1;
        QTest::newRow("0.3, 3 %") << 0.3 << 3.0;
        QTest::newRow("17, -2.5 %") << 17.0 << -2.5;
    }
    // Written, read and written again, a style is the same text: the
    // percentage must not drift through the pixels it stands for.
    void letterSpacingSurvivesRewriting()
    {
        QFETCH(double, size);
        QFETCH(double, percent);
        const Json source = {{"font_family", "A"}, {"size", size}, {"letter_spacing", percent}};
        const Json once = TextStyleConverter::toJson(TextStyleConverter::fromJson(source, {}));
        const Json twice = TextStyleConverter::toJson(TextStyleConverter::fromJson(once, {}));
        // The first written text is the reference, not the source, because the first write already
        // adds the keys that the source leaves out.
        QCOMPARE(QString::fromStdString(twice.dump()), QString::fromStdString(once.dump()));
    }
    void asColor_data();
    void asColor();
    void readErrorsNameThePath_data();
    void readErrorsNameThePath();
    void numbersFromText_data();
    void numbersFromText();
    void textStyleJson_data();
    void textStyleJson();
    void helsaDisplayInMemory();
    void emptyObjectRoundTrip();
    void richConfigRoundTrip();
    void builtInBasic_data();
    void builtInBasic();
    void builtInClassic_data();
    void builtInClassic();
    void builtInModern_data();
    void builtInModern();
    void presetBlockKeyOrder();
    void copyWithColorStyle();
    void copyWithFontStyle();
    void fromOptional();
    void fullBlockStandsForOptional();
    void copyWithKeepsOrReplacesBlocks();
    void switches_data();
    void switches();
    void tapBarOrderTruncates_data();
    void tapBarOrderTruncates();
};

// The expected number is the colour as 0xAARRGGBB. The written form has eight lower-case digits
// with the alpha in front, whichever form was read.
void TestDesignConfig::asColor_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<quint32>("argb");
    QTest::addColumn<QString>("written");

    QTest::newRow("#RRGGBB") << "#1A2B3C" << 0xFF1A2B3Cu << "#ff1a2b3c";
    QTest::newRow("RRGGBB") << "1A2B3C" << 0xFF1A2B3Cu << "#ff1a2b3c";
    QTest::newRow("#AARRGGBB opaque") << "#FF1A2B3C" << 0xFF1A2B3Cu << "#ff1a2b3c";
    QTest::newRow("#AARRGGBB half") << "#801A2B3C" << 0x801A2B3Cu << "#801a2b3c";
    QTest::newRow("AARRGGBB") << "801a2b3c" << 0x801A2B3Cu << "#801a2b3c";
    // The short form is not doubled as in CSS. It is read as the number 0xFFF, which leaves the
    // alpha at 0.
    QTest::newRow("#FFF is transparent") << "#FFF" << 0x00000FFFu << "#00000fff";
    QTest::newRow("opaque black") << "#000000" << 0xFF000000u << "#ff000000";
    // Ten digits are more than 32 bits hold; the lowest eight stay and the leading "12" falls
    // away.
    QTest::newRow("higher bits ignored") << "#12FF1A2B3C" << 0xFF1A2B3Cu << "#ff1a2b3c";
}

void TestDesignConfig::asColor()
{
    QFETCH(QString, input);
    QFETCH(quint32, argb);
    QFETCH(QString, written);
    const QColor color = ToolsMapper::asColor(input);
    QCOMPARE(color.rgba(), argb);

    // Sends the same text through a colour member of the configuration, so reading and writing
    // there have to follow the same rules.
    const DesignConfig config = DesignConfig::fromJson(Json{{"preloader_tone", input.toStdString()}});
    QCOMPARE(text(config.toJson()), QStringLiteral(R"({"preloader_tone":"%1"})").arg(written));
}

// A failure is the kind of error followed by the path: "type" for a wrong JSON type, "format" for
// a text that cannot be read as a colour. "none" means that reading went through.
void TestDesignConfig::readErrorsNameThePath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("failure");

    QTest::newRow("preset as a number") << R"({"preset": 3})" << "type preset";
    QTest::newRow("color_styles as a text") << R"({"color_styles": "red"})" << "type color_styles";
    QTest::newRow("colour as a number") << R"({"preloader_tone": 16777215})" << "type preloader_tone";
    QTest::newRow("colour not hexadecimal") << R"({"preloader_tone": "#GG0000"})" << "format preloader_tone";
    // An empty text is an error for a colour; it does not count as a missing one.
    QTest::newRow("empty colour") << R"({"level_1": ""})" << "format level_1";
    QTest::newRow("colour in a preset block") << R"({"design_config_classic": {"general": "red"}})"
                                              << "format design_config_classic.general";
    // The required member is simply absent, and the path names that member instead of the style
    // that lacks it.
    QTest::newRow("text style without font_family") << R"({"font_styles": {"small": {"size": 12}}})"
                                                    << "type font_styles.small.font_family";
    QTest::newRow("text style as a text") << R"({"design_config_basic": {"big": "Pragmatica"}})"
                                          << "type design_config_basic.big";
    QTest::newRow("language entry as a text") << R"({"design_config_modern": {"languages": {"ru": "x"}}})"
                                              << "type design_config_modern.languages.ru";
    QTest::newRow("color_theme as a number") << R"({"color_theme": 1})" << "type color_theme";
    QTest::newRow("maps member as a number") << R"({"maps": {"api_key": 5}})" << "type maps.api_key";
    QTest::newRow("tap bar order as a text") << R"({"tapbar_settings": [{"order": "2"}]})"
                                             << "type tapbar_settings[0].order";
    // The first element is fine, so the path has to point to index 1.
    QTest::newRow("service product as a number") << R"({"service_products": ["a", 2]})" << "type service_products[1]";
    QTest::newRow("schedule entry as a list") << R"({"category_schedule": {"Lunch": []}})" << "type category_schedule.Lunch";
    // Null is accepted for a member such as preset in the last row, but not for an entry inside
    // onboarding.
    QTest::newRow("onboarding entry as null") << R"({"onboarding": {"intro": null}})" << "type onboarding.intro";
    QTest::newRow("unknown keys and nulls are fine") << R"({"whatever": 1, "preset": null, "maps": null})" << "none";
}

void TestDesignConfig::readErrorsNameThePath()
{
    QFETCH(QString, input);
    QFETCH(QString, failure);
    // readFailure runs the reading and turns what it throws into the short text of the table.
    QCOMPARE(test::readFailure([&] { read(input); }), failure);
}

// Unlike a bad colour, a bad number raises no error: the member just stays empty.
void TestDesignConfig::numbersFromText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<std::optional<double>>("expected");

    QTest::newRow("text 12") << R"("12")" << std::optional(12.0);
    // Blanks are removed even between digits, so " 1 2 " reads as 12.
    QTest::newRow("text with blanks") << R"(" 1 2 ")" << std::optional(12.0);
    QTest::newRow("number 12") << "12" << std::optional(12.0);
    QTest::newRow("number 12.5") << "12.5" << std::optional(12.5);
    QTest::newRow("text with exponent") << R"("1e1")" << std::optional(10.0);
    QTest::newRow("letters") << R"("twelve")" << std::optional<double>();
    QTest::newRow("NaN") << R"("NaN")" << std::optional<double>();
    // Too large for a double. It has to come out as missing, because JSON could not write an
    // infinity back.
    QTest::newRow("beyond double") << R"("1e999")" << std::optional<double>();
    QTest::newRow("boolean") << "true" << std::optional<double>();
    QTest::newRow("object") << "{}" << std::optional<double>();
}

void TestDesignConfig::numbersFromText()
{
    QFETCH(QString, value);
    QFETCH(std::optional<double>, expected);
    // The value is put in without quotes, so each row must be valid JSON itself. This is why the
    // text rows carry their own.
    const DesignConfig config = read(QStringLiteral(R"({"rounded_card": %1})").arg(value));
    QCOMPARE(config.rounded_card, expected);
    // Written back as a plain number, or not at all.
    QCOMPARE(config.toJson().contains("rounded_card"), expected.has_value());
}

// Size, height, family and spacing are written even when empty, as null. Weight and width appear
// only when they are set.
void TestDesignConfig::textStyleJson_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("written");

    QTest::newRow("Helsa Display") << R"({"font_family": "Helsa Display", "size": 50, "letter_spacing": -2})"
                                   << R"({"size":50.0,"height":null,"font_family":"Helsa Display","letter_spacing":-2.0})";
    // Only the file name without folder and extension is kept as the family. Numbers given as text
    // are read, so "20" is written back as 20.0.
    QTest::newRow("family from a file path, axes as text")
        << R"({"font_family": "fonts/Pragmatica-Medium.otf", "size": "20", "height": 1.2, "width": 80, "weight": "600"})"
        << R"({"size":20.0,"height":1.2,"font_family":"Pragmatica-Medium","letter_spacing":null,"weight":600.0,"width":80.0})";
    // The percentage becomes pixels only with a size to multiply by. Without one there is nothing
    // to keep, and null is written.
    QTest::newRow("spacing without size is dropped") << R"({"font_family": "A", "letter_spacing": 4})"
                                                     << R"({"size":null,"height":null,"font_family":"A","letter_spacing":null})";
    // A zero size has no percentage to write; null keeps the document readable.
    QTest::newRow("zero size") << R"({"font_family": "A", "size": 0, "letter_spacing": 4})"
                               << R"({"size":0.0,"height":null,"font_family":"A","letter_spacing":null})";
}

void TestDesignConfig::textStyleJson()
{
    QFETCH(QString, input);
    QFETCH(QString, written);
    const TextStyle style = TextStyleConverter::fromJson(json(input), {});
    QCOMPARE(style.fontFamilyFallback, QStringList{"Pragmatica"});
    QCOMPARE(text(TextStyleConverter::toJson(style)), written);
}

void TestDesignConfig::helsaDisplayInMemory()
{
    const TextStyle style =
        TextStyleConverter::fromJson(json(R"({"font_family": "Helsa Display", "size": 50, "letter_spacing": -2})"), {});
    QCOMPARE(style.fontFamily, QStringLiteral("Helsa Display"));
    // In memory the spacing is in pixels: 50 * -2 / 100 = -1.
    QCOMPARE(style.letterSpacing, std::optional(-1.0));
    QCOMPARE(style.height, std::nullopt);
    QVERIFY(style.fontVariations.empty());
}

void TestDesignConfig::emptyObjectRoundTrip()
{
    const DesignConfig config = read(QStringLiteral("{}"));
    QCOMPARE(config.preset, std::nullopt);
    QCOMPARE(config.design_config_basic.has_value(), false);
    // Absent members are left out altogether, not written as null, so the text after the name is
    // an empty object.
    QCOMPARE(config.toString(), QStringLiteral("DesignConfig: {}"));
    QVERIFY(config == DesignConfig());
}

void TestDesignConfig::richConfigRoundTrip()
{
    const Json input = test::jsonFile(QStringLiteral("design_config_rich.json"));
    const DesignConfig config = DesignConfig::fromJson(input);
    // Compares the complete text. The fixture must therefore already be in the written form, with
    // the same key order, number format and colour spelling.
    QCOMPARE(text(config.toJson()), text(input));
    // Values the display uses arrive typed.
    QVERIFY(config.isClassic());
    QCOMPARE(config.color_theme, std::optional(ColorTheme::dark));
    QCOMPARE(config.rounded_card, std::optional(8.5));
    QCOMPARE(config.design_config_basic->color("process")->alpha(), 0x80);
    // Languages are a list of pairs in the written order, so they are reached by position and not
    // by name.
    const auto &ru = config.design_config_basic->languages()->at(0);
    QCOMPARE(ru.first, QStringLiteral("ru"));
    // A style given as null stays in the list without a value, which the comparison of the whole
    // text above needs in order to write it back.
    QCOMPARE(ru.second.at(1).second, std::nullopt); // "big": null
}

void TestDesignConfig::builtInBasic_data()
{
    addPresetRows(QStringLiteral("basic"));
}

void TestDesignConfig::builtInBasic()
{
    // The two types must belong to the preset named in the matching _data slot; the rows would
    // otherwise be checked against another preset's block.
    checkPresetRow<DesignConfigBasicOptional, DesignConfigBasic>();
}

void TestDesignConfig::builtInClassic_data()
{
    addPresetRows(QStringLiteral("classic"));
}

void TestDesignConfig::builtInClassic()
{
    checkPresetRow<DesignConfigClassicOptional, DesignConfigClassic>();
}

void TestDesignConfig::builtInModern_data()
{
    addPresetRows(QStringLiteral("modern"));
}

void TestDesignConfig::builtInModern()
{
    checkPresetRow<DesignConfigModernOptional, DesignConfigModern>();
}

void TestDesignConfig::presetBlockKeyOrder()
{
    checkPresetKeyOrder<DesignConfigBasicOptional, DesignConfigBasic>(QStringLiteral("basic"));
    checkPresetKeyOrder<DesignConfigClassicOptional, DesignConfigClassic>(QStringLiteral("classic"));
    checkPresetKeyOrder<DesignConfigModernOptional, DesignConfigModern>(QStringLiteral("modern"));
}

void TestDesignConfig::copyWithColorStyle()
{
    const auto block = DesignConfigBasicOptional::light();
    // Of these three colours the basic preset has only "general".
    const auto styles = ColorStyles::fromJson(json(R"({"general": "#ff010203", "dark_2": "#ff040506", "order_error": "#ff070809"})"));

    const auto changed = block.copyWithColorStyle(styles);

    QCOMPARE(changed.color("general"), std::optional(QColor::fromRgba(0xFF010203u)));
    // Keys the basic preset lacks are dropped; everything else is kept.
    Json expected = block.toJson();
    // Assigning to a key that is already there keeps its place, so the text still matches the
    // order in the changed block.
    expected["general"] = "#ff010203";
    QCOMPARE(text(changed.toJson()), text(expected));
    // No overlay at all gives back an equal block.
    QVERIFY(block.copyWithColorStyle(std::nullopt) == block);
}

void TestDesignConfig::copyWithFontStyle()
{
    const auto block = DesignConfigClassicOptional::dark();
    const auto styles = FontStyles::fromJson(json(R"({"title": {"font_family": "Brand", "size": 40}, "g_small_2": null})"));

    const auto changed = block.copyWithFontStyle(styles);

    QCOMPARE(changed.textStyle("title")->fontFamily, QStringLiteral("Brand"));
    QCOMPARE(changed.textStyle("small"), block.textStyle("small"));
    QCOMPARE(changed.color("general"), block.color("general"));
    // A basic block has no `title`: the overlay leaves it unchanged.
    const auto basic = DesignConfigBasicOptional::light();
    // Equality over the whole block shows that nothing was added for the unknown key.
    QVERIFY(basic.copyWithFontStyle(styles) == basic);
}

void TestDesignConfig::fromOptional()
{
    const DesignConfigBasic defaults;
    // With nothing set in the partial block, each value has to come from the base.
    const auto fromEmpty = DesignConfigBasic::fromOptional(DesignConfigBasicOptional(), defaults);
    QVERIFY(fromEmpty == defaults);
    QCOMPARE(fromEmpty.toString(), defaults.toString());
    QVERIFY(fromEmpty.languages().empty());

    // One colour, one text style and one language are given; what is missing is filled from the
    // base.
    const auto partial = DesignConfigBasicOptional::fromJson(
        json(R"({"languages": {"ru": {}}, "general": "#ff000001", "small": {"font_family": "Brand"}})"));
    const auto full = DesignConfigBasic::fromOptional(partial, defaults);
    QCOMPARE(full.color("general"), QColor::fromRgba(0xFF000001u));
    QCOMPARE(full.color("general_v2"), defaults.color("general_v2"));
    QCOMPARE(full.textStyle("small").fontFamily, QStringLiteral("Brand"));
    // A language without any styles still counts as an entry.
    QCOMPARE(full.languages().size(), std::size_t(1));
    QVERIFY(full.isFull());
    // The base's languages are not carried over.
    QVERIFY(DesignConfigBasic::fromOptional(DesignConfigBasicOptional(), full).languages().empty());
    // A full block has no way to say that a colour is missing, so asking for a key its preset
    // lacks is treated as a mistake in the program and throws.
    QVERIFY_THROWS_EXCEPTION(ProgrammingError, full.color("dark_2"));
}

void TestDesignConfig::fullBlockStandsForOptional()
{
    // copyWith accepts a full block where the configuration stores an optional one, and isFull()
    // still holds after the conversion.
    const DesignConfig config = DesignConfig().copyWith({.basic = DesignConfigBasic()});
    QVERIFY(config.design_config_basic->isFull());
    QCOMPARE(config.design_config_basic->color("plain_1"), std::optional(QColor(Qt::white)));
    QCOMPARE(DesignConfigBasic().toString().section(QLatin1Char(':'), 0, 0), QStringLiteral("DesignConfigBasic"));
}

void TestDesignConfig::copyWithKeepsOrReplacesBlocks()
{
    const DesignConfig config = read(R"({"preset": "modern", "design_config_basic": {}, "design_config_modern": {}})");
    // Shows the three cases: a block not named is kept (basic), one given a value is set
    // (classic), and one given an empty optional is removed (modern). The last is why an empty
    // value must not be taken for "not named".
    const DesignConfig changed =
        config.copyWith({.classic = DesignConfigClassicOptional::dark(), .modern = std::optional<DesignConfigModernOptional>()});
    QCOMPARE(changed.design_config_basic.has_value(), true);
    QVERIFY(changed.design_config_classic == DesignConfigClassicOptional::dark());
    QCOMPARE(changed.design_config_modern.has_value(), false);
    QCOMPARE(changed.preset, config.preset);
}

void TestDesignConfig::switches_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("preset");    // which of isBasic/isClassic/isModern holds, or none
    QTest::addColumn<bool>("rectangle");
    QTest::addColumn<bool>("upperCase");
    QTest::addColumn<QString>("colorTheme"); // as written back, empty when absent

    // Defaults: no preset holds, the image shape is not a rectangle, and upper case is on.
    QTest::newRow("nothing set") << "{}" << "none" << false << true << "";
    QTest::newRow("basic, rectangle, caps off")
        << R"({"preset": "basic", "product_image_shape": "rectangle", "caps": "off", "color_theme": "light"})"
        << "basic" << true << false << "light";
    // Names are compared exactly, so "Classic" selects no preset and "Dark" no theme.
    QTest::newRow("case matters") << R"({"preset": "Classic", "product_image_shape": "Rectangle", "color_theme": "Dark"})"
                                  << "none" << false << true << "";
    // Only a recognised "off" turns upper case off; an unknown word leaves the default.
    QTest::newRow("classic, caps unrecognised") << R"({"preset": "classic", "caps": "maybe", "color_theme": "dark"})"
                                                << "classic" << false << true << "dark";
    // The number 0 also counts as off. The unknown theme is dropped on reading and therefore not
    // written back.
    QTest::newRow("modern, caps 0") << R"({"preset": "modern", "product_image_shape": "square", "caps": 0, "color_theme": "sepia"})"
                                    << "modern" << false << false << "";
}

void TestDesignConfig::switches()
{
    QFETCH(QString, input);
    QFETCH(QString, preset);
    QFETCH(bool, rectangle);
    QFETCH(bool, upperCase);
    QFETCH(QString, colorTheme);
    const DesignConfig config = read(input);
    QCOMPARE(config.isBasic(), preset == QLatin1String("basic"));
    QCOMPARE(config.isClassic(), preset == QLatin1String("classic"));
    QCOMPARE(config.isModern(), preset == QLatin1String("modern"));
    QCOMPARE(config.getProductImageShape() == ProductImageShape::rectangle, rectangle);
    QCOMPARE(config.isDefaultUpperCase(), upperCase);
    const Json written = config.toJson();
    // The key is looked up only after contains(), since the object is const. A null QString equals
    // the table's empty text.
    QCOMPARE(written.contains("color_theme") ? QString::fromStdString(written["color_theme"]) : QString(), colorTheme);
}

// The fraction is cut off towards zero, so -3.9 becomes -3 and not -4. A number too large for 64
// bits stops at the largest one, and null gives 0.
void TestDesignConfig::tapBarOrderTruncates_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << "3" << qint64(3);
    QTest::newRow("positive fraction") << "3.9" << qint64(3);
    QTest::newRow("negative fraction") << "-3.9" << qint64(-3);
    QTest::newRow("beyond 64 bits") << "1e30" << std::numeric_limits<qint64>::max();
    QTest::newRow("missing") << "null" << qint64(0);
}

void TestDesignConfig::tapBarOrderTruncates()
{
    QFETCH(QString, order);
    QFETCH(qint64, expected);
    // Inserted without quotes, so the order arrives as a number or null. As a text it would be the
    // type error shown in readErrorsNameThePath.
    const DesignConfig config = read(QStringLiteral(R"({"tapbar_settings": [{"order": %1}]})").arg(order));
    QCOMPARE(config.tapbar_settings->at(0).order, expected);
}

QTEST_GUILESS_MAIN(TestDesignConfig)
#include "tst_design_config.moc"
