/*
 * Checks how interface texts are found, parsed and shaped: the choice between a configured
 * override, the translation file's table and the built-in text, plus upper-casing, Russian plural
 * forms and placeholder filling. Qt Test pairs a slot ending in _data with the slot of the same
 * stem and runs the latter once per row. The lookup tests put their own configuration and table
 * into the shared registry, which toString draws on, so these must be registered before a text is
 * asked for. The parser tests need no registry and compare flattened strings instead.
 */
#include "async.h"
#include "composition.h"
#include "json_test_support.h"
#include "test_support.h"
#include "vorlek_core/services/build_config_source.h"
#include "vorlek_core/services/service_vorlek_design.h"
#include "vorlek_core/translate/app_translates.h"
#include "vorlek_core/translate/translate.h"
#include "vorlek_core/translate/translator_service.h"

#include <QTemporaryFile>
#include <QTest>

using namespace gs;

namespace {

// The brand's build configuration as the text lookup sees it.
struct BuildConfigHolder {
    // Stays the same object for the whole test; set() assigns into it, so the pointer handed out
    // by the registered source remains valid and shows the new contents.
    std::shared_ptr<BuildConfig> config = std::make_shared<BuildConfig>();

    BuildConfigHolder()
    {
        // The callback captures its own shared_ptr rather than this, so the configuration stays
        // alive even if the registry keeps the source longer than the holder lives.
        auto held = config;
        registry().registerSingleton<BuildConfigSource>(
            std::make_shared<BuildConfigSource>(BuildConfigSource{[held] { return held.get(); }, [] { return Localization(); }}));
    }
    void set(const QString &json) { *config = BuildConfig::fromJson(test::json(json)); }
};

// "key=ru:text|en:text;key2=..." for comparing readings.
QString rowsText(const ReadTranslateFileResult &result)
{
    // Rows keep the order of the result, while the languages inside a row follow the map's key
    // order. A file with the columns ru, en therefore reads back as "en:Order|ru:Заказ", and
    // expected strings must be written that way.
    QStringList rows;
    for (const TranslateRow &row : result.rows) {
        QStringList texts;
        for (auto it = row.texts.cbegin(); it != row.texts.cend(); ++it)
            texts << it.key() + QLatin1Char(':') + it.value();
        rows << row.key + QLatin1Char('=') + texts.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// Returns a path inside the caller's temporary folder, so dir has to outlive every use of it. The
// QFile closes on return, which flushes the bytes before the code under test opens the file.
QString fileWith(QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("translate.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

} // namespace

class TstTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builtInTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Kept in a named variable because items() only refers to the JSON; iterating over a
        // temporary would leave the loop with a dangling reference.
        const Json fixture = test::jsonFile(QStringLiteral("app_translates.json"));
        for (const auto &[key, text] : fixture.items())
            QTest::newRow(key.c_str()) << QString::fromStdString(key) << QString::fromStdString(text.get<std::string>());
    }
    void builtInTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        test::Fixture f;
        const auto k = translates::fromName(key);
        // QVERIFY returns from the slot on failure, which is what makes the dereferences below
        // valid.
        QVERIFY(k);
        QCOMPARE(translates::name(*k), key);
        QCOMPARE(translates::builtInText(*k), expected);
        // Nothing registered that overrides: the built-in text shows.
        QCOMPARE(toString(*k), expected);
    }

    // Comparing the whole lists catches what builtInTexts cannot: a key that exists in the code
    // but not in the fixture, or the same keys in another order.
    void keysInTableOrder()
    {
        const Json table = test::jsonFile(QStringLiteral("app_translates.json"));
        QStringList fixture;
        for (const auto &[key, text] : table.items())
            fixture << QString::fromStdString(key);
        QStringList keys;
        for (AppTranslates k : translates::all())
            keys << translates::name(k);
        QCOMPARE(keys, fixture);
        // Names are matched with their case: the key is orderTitle, so a capital first letter
        // finds nothing.
        QCOMPARE(translates::fromName(QStringLiteral("OrderTitle")), std::nullopt);
    }

    // The rows pin the order override, then table, then built-in text. An override counts only if
    // it is a non-empty string or an object with a "ru" entry; a number, an empty string or an
    // object holding just "en" falls through to the next source.
    void lookupOrder_data()
    {
        QTest::addColumn<QString>("textsModel");
        QTest::addColumn<QString>("tableText"); // the translation file's "ru" cell
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << "{}" << "" << "Заказ";
        QTest::newRow("text override") << R"({"orderTitle": "Ваш заказ"})" << "" << "Ваш заказ";
        QTest::newRow("empty override is none") << R"({"orderTitle": ""})" << "" << "Заказ";
        QTest::newRow("object with ru") << R"({"orderTitle": {"en": "Order", "ru": "Мой заказ"}})" << "" << "Мой заказ";
        QTest::newRow("object without ru") << R"({"orderTitle": {"en": "Order"}})" << "" << "Заказ";
        QTest::newRow("wrong type") << R"({"orderTitle": 5})" << "" << "Заказ";
        QTest::newRow("other key") << R"({"orderSummaryTotal": "Всего"})" << "" << "Заказ";
        QTest::newRow("table") << "{}" << "Заказ из файла" << "Заказ из файла";
        QTest::newRow("override beats table") << R"({"orderTitle": "Ваш заказ"})" << "Заказ из файла" << "Ваш заказ";
        QTest::newRow("empty override falls to table") << R"({"orderTitle": ""})" << "Заказ из файла" << "Заказ из файла";
    }
    void lookupOrder()
    {
        QFETCH(QString, textsModel);
        QFETCH(QString, tableText);
        QFETCH(QString, expected);
        test::Fixture f;
        BuildConfigHolder build;
        // textsModel is pasted in as raw JSON, so {"orderTitle": 5} really arrives as a number and
        // not as text.
        build.set(QStringLiteral(R"({"texts_model": %1})").arg(textsModel));
        auto translate = std::make_shared<Translate>();
        // With an empty tableText the row still exists but its ru cell is empty, so these cases
        // also show that an empty cell does not hide the built-in text.
        translate->apply(TranslatorService::parseTranslate(QStringLiteral("Ключ\tru\norderTitle\t") + tableText));
        registry().registerSingleton<Translate>(translate);
        QCOMPARE(toString(AppTranslates::orderTitle), expected);
    }

    void lookupFollowsNewConfiguration()
    {
        test::Fixture f;
        BuildConfigHolder build;
        // Asking once before the change matters: if the first answer were remembered, the second
        // comparison would still see "Итого".
        QCOMPARE(toString(AppTranslates::orderSummaryTotal), QStringLiteral("Итого"));
        build.set(QStringLiteral(R"({"texts_model": {"orderSummaryTotal": "Всего"}})"));
        QCOMPARE(toString(AppTranslates::orderSummaryTotal), QStringLiteral("Всего"));
    }

    // Capitals are the default, and only a recognised "off" value disables them: false, 0, or the
    // texts false, 0, no and OFF. An unknown word such as "maybe" leaves the default in force.
    void upperCase_data()
    {
        QTest::addColumn<QString>("caps"); // JSON of the design's `caps`, empty when absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << "" << "ЗАКАЗ";
        QTest::newRow("true") << "true" << "ЗАКАЗ";
        QTest::newRow("false") << "false" << "Заказ";
        QTest::newRow("text false") << R"("false")" << "Заказ";
        QTest::newRow("text 0") << R"("0")" << "Заказ";
        QTest::newRow("text no") << R"("no")" << "Заказ";
        QTest::newRow("text OFF") << R"("OFF")" << "Заказ";
        QTest::newRow("number 0") << "0" << "Заказ";
        QTest::newRow("unrecognised") << R"("maybe")" << "ЗАКАЗ";
    }
    void upperCase()
    {
        QFETCH(QString, caps);
        QFETCH(QString, expected);
        test::Fixture f;
        f.storage();
        BuildConfigHolder build;
        // caps is inserted unquoted, which is how the rows tell the boolean false from the text
        // "false". An empty column leaves out the whole general_config branch.
        build.set(caps.isEmpty() ? QStringLiteral("{}") : QStringLiteral(R"({"general_config": {"config": {"caps": %1}}})").arg(caps));
        registry().registerSingleton<ServiceVorlekDesign>(std::make_shared<ServiceVorlekDesign>(designLinks()));
        // The configuration has to be set before this call, so that the update finds the caps
        // value under test.
        registry().get<ServiceVorlekDesign>().onBuildConfigUpdate();
        QCOMPARE(toUpperCaseIfDefault(AppTranslates::orderTitle), expected);
        // The overload for plain strings must obey the same setting as the one for keys.
        QCOMPARE(toUpperCaseIfDefault(QStringLiteral("Заказ")), expected);
    }

    // Upper-casing may change the length: "straße" has six letters and "STRASSE" seven. A %s mark
    // is treated like other letters and becomes %S, so upper-casing a text before its values are
    // filled in alters the mark.
    void fullUpperCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cyrillic") << "Привет, ёжик" << "ПРИВЕТ, ЁЖИК";
        QTest::newRow("one to many") << "straße" << "STRASSE";
        QTest::newRow("separators kept") << QStringLiteral("Подключить\u2028терминал") << QStringLiteral("ПОДКЛЮЧИТЬ\u2028ТЕРМИНАЛ");
        QTest::newRow("digits and signs") << "№%s в 10:00" << "№%S В 10:00";
    }
    void fullUpperCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(toUpperCaseFull(text), expected);
    }

    // The form follows the last digit, except that 11 to 14 at the end take the "many" form. So 21
    // and 121 give "Балл" and 22 gives "Балла", but 111 and 112 give "Баллов".
    void pluralBonus_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "Баллов";
        QTest::newRow("1") << qint64(1) << "Балл";
        QTest::newRow("2") << qint64(2) << "Балла";
        QTest::newRow("3") << qint64(3) << "Балла";
        QTest::newRow("4") << qint64(4) << "Балла";
        for (qint64 n = 5; n <= 20; ++n)
            QTest::addRow("%lld", n) << n << "Баллов";
        QTest::newRow("21") << qint64(21) << "Балл";
        QTest::newRow("22") << qint64(22) << "Балла";
        QTest::newRow("25") << qint64(25) << "Баллов";
        QTest::newRow("111") << qint64(111) << "Баллов";
        QTest::newRow("112") << qint64(112) << "Баллов";
        QTest::newRow("121") << qint64(121) << "Балл";
    }
    void pluralBonus()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        test::Fixture f;
        // The gs:: is required: inside this slot the bare name would find the slot itself, which
        // hides the free function.
        QCOMPARE(gs::pluralBonus(count), expected);
    }

    // Exactly 0, 1 and 2 pick their own forms before the digit rules apply, so 2 is "two" although
    // 3 is "few". 31 reaches "one" through its last digit, and a fraction such as 1.5 gets
    // "other".
    void pluralChoosesExactCasesFirst_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0.0 << "zero";
        QTest::newRow("1") << 1.0 << "one";
        QTest::newRow("2") << 2.0 << "two";
        QTest::newRow("3") << 3.0 << "few";
        QTest::newRow("11") << 11.0 << "many";
        QTest::newRow("31") << 31.0 << "one";
        QTest::newRow("1.5") << 1.5 << "other";
    }
    void pluralChoosesExactCasesFirst()
    {
        QFETCH(double, count);
        QFETCH(QString, expected);
        QCOMPARE(plural(count, "zero", "one", "two", "few", "many", "other"), expected);
    }

    void bonusOverride()
    {
        test::Fixture f;
        BuildConfigHolder build;
        build.set(QStringLiteral(R"({"texts_model": {"pluralBonusOne": {"ru": "Бонус"}}})"));
        // 21 takes the singular form, which is overridden here; 22 takes a different form, whose
        // text must stay built in. Each plural form is thus looked up under its own key.
        QCOMPARE(gs::pluralBonus(21), QStringLiteral("Бонус"));
        QCOMPARE(gs::pluralBonus(22), QStringLiteral("Балла"));
    }

    // Each %s takes the next value, and marks without a value stay as they are. Inserted text is
    // not searched again: filling "%s, %s" with "%s" and "b" gives "%s, b", where restarting from
    // the beginning would give "b, %s".
    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two in order") << QStringLiteral("Терминал №%s\u2028в ресторане %s") << QStringList{"7", "Юг"}
                                      << QStringLiteral("Терминал №7\u2028в ресторане Юг");
        QTest::newRow("fewer values") << "%s и %s" << QStringList{"a"} << "a и %s";
        QTest::newRow("value holding the mark") << "%s, %s" << QStringList{"%s", "b"} << "%s, b";
        QTest::newRow("percent sign") << "%s, вам начислено" << QStringList{"100%"} << "100%, вам начислено";
    }
    void fillPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(gs::fillPlaceholders(text, values), expected);
    }

    // A line whose first cell is "Ключ" names the languages for the lines after it, until another
    // such line replaces them. Language codes are trimmed and lower-cased, blanks are removed from
    // keys, and a line without a key is dropped. A row gets an entry for each named language: with
    // ru, en and kk but one text, en and kk come out empty. Without a header there are no
    // languages, hence "x=".
    void parseTranslate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("rows");
        QTest::newRow("two columns") << "Ключ\tru\ten\norderTitle\tЗаказ\tOrder" << "orderTitle=en:Order|ru:Заказ";
        QTest::newRow("missing cells") << "Ключ\tru\ten\tkk\norderTitle\tЗаказ" << "orderTitle=en:|kk:|ru:Заказ";
        QTest::newRow("key only") << "Ключ\tru\norderTitle" << "orderTitle=ru:";
        QTest::newRow("upper-case padded codes") << "Ключ\t RU \t En\r\nx\tа\tb\r" << "x=en:b|ru:а";
        QTest::newRow("line breaks written as backslash-n") << "Ключ\tru\nx\tРекомендуем\\nпопробовать"
                                                            << "x=ru:Рекомендуем\nпопробовать";
        QTest::newRow("one carriage return removed") << "Ключ\tru\nx\tа\r\r" << "x=ru:а\r";
        QTest::newRow("blanks in key") << "Ключ\tru\n order Title \tЗаказ" << "orderTitle=ru:Заказ";
        QTest::newRow("empty and blank lines skipped") << "Ключ\tru\n\n   \n\tбез ключа\nx\tа" << "x=ru:а";
        QTest::newRow("no header") << "x\tа" << "x=";
        QTest::newRow("later header replaces") << "Ключ\tru\nx\tа\nКлюч\ten\ny\tb" << "x=ru:а;y=en:b";
        QTest::newRow("text with tab-free separators kept") << QStringLiteral("Ключ\tru\nx\tв\u00a0ресторане\u2028%s")
                                                            << QStringLiteral("x=ru:в\u00a0ресторане\u2028%s");
    }
    void parseTranslate()
    {
        QFETCH(QString, file);
        QFETCH(QString, rows);
        const ReadTranslateFileResult result = TranslatorService::parseTranslate(file);
        QCOMPARE(rowsText(result), rows);
        // Even the rows with missing cells or no header expect no error: the parser tolerates
        // them.
        QCOMPARE(result.error, QString());
    }

    void shippedFileHoldsTheBuiltInTexts()
    {
        test::Fixture f;
        const auto result = gs::waitFor(TranslatorService().readTranslate());
        QCOMPARE(result.error, QString());
        QStringList keys;
        for (const TranslateRow &row : result.rows) {
            keys << row.key;
            const auto key = translates::fromName(row.key);
            // An unknown key in the file fails here with its name in the message, before the
            // dereference on the next line.
            QVERIFY2(key, qPrintable(row.key));
            QCOMPARE(row.texts.value(QStringLiteral("ru")), translates::builtInText(*key));
        }
        // The loop sees only rows that are present, so the count is needed to notice a file that
        // is short of keys.
        QCOMPARE(keys.size(), qsizetype(translates::all().size()));
    }

    void initFillsTheTable()
    {
        test::Fixture f;
        QTemporaryDir dir;
        // The header says RU while lookups use ru, and the second row has an empty cell, so one
        // file covers both the code's lower-casing and the fallback.
        const QString path = fileWith(dir, "Ключ\tRU\norderTitle\tЗаказ из файла\norderSummaryTotal\t\n");
        registry().registerSingleton<TranslatorService>(std::make_shared<TranslatorService>(path));
        auto translate = std::make_shared<Translate>();
        registry().registerSingleton<Translate>(translate);
        // init fills the very object already registered, so toString sees the new table without
        // another registration.
        gs::waitFor(translate->init(registry().get<TranslatorService>()));
        QCOMPARE(translate->getTranslate(QStringLiteral("orderTitle")), std::optional<QString>(QStringLiteral("Заказ из файла")));
        // An empty cell leaves the built-in text.
        QCOMPARE(translate->getTranslate(QStringLiteral("orderSummaryTotal")), std::nullopt);
        QCOMPARE(toString(AppTranslates::orderSummaryTotal), QStringLiteral("Итого"));
        QCOMPARE(toString(AppTranslates::orderTitle), QStringLiteral("Заказ из файла"));
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        // The bytes 0xff and 0xfe never occur in UTF-8. In the next row 0xd0 opens a two-byte
        // sequence, but the file ends before its second byte.
        QTest::newRow("not UTF-8") << QByteArray("Ключ\tru\nx\t\xff\xfe");
        QTest::newRow("truncated sequence") << QByteArray("x\t\xd0");
    }
    void unreadableFile()
    {
        QFETCH(QByteArray, bytes);
        test::Fixture f;
        QTemporaryDir dir;
        const QString path = bytes.isEmpty() ? dir.filePath(QStringLiteral("none.txt")) : fileWith(dir, bytes);
        registry().registerSingleton<TranslatorService>(std::make_shared<TranslatorService>(path));
        Translate translate;
        // The failure arrives as an exception through the awaited task, so the wait has to be
        // inside the macro.
        QVERIFY_THROWS_EXCEPTION(TranslateFileError, gs::waitFor(translate.init(registry().get<TranslatorService>())));
    }
};

// No window system is needed; a QCoreApplication supplies the event loop for the awaited tasks.
QTEST_GUILESS_MAIN(TstTranslations)
#include "tst_translations.moc"
