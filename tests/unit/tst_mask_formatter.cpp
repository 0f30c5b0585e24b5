// The mask formatter of the settings PIN entry, driven as a text field
// drives it: each step is one edit of the shown value.
#include "libs/mask_text_input_formatter.h"

#include <QTest>

using namespace gs;

namespace {

// Each "#" is one slot for an accepted character, so this mask shows at most four digits and,
// having no literals, its shown and unmasked texts are the same.
const QString kPinMask = QStringLiteral("####");
// Ten slots among eight literal characters, 18 in all, hence the cursor at 18 after a complete
// number. The 7 is a literal here, so it must not turn up in the unmasked text.
const QString kPhoneMask = QStringLiteral("+7 (###) ###-##-##");

// One edit of `value` as a field makes it: "type:X" inserts X at the cursor
// (typing or pasting), "back" deletes before the cursor, "select:A-B"
// selects, "home" moves the cursor to the start.
TextEditingValue edit(MaskTextInputFormatter &formatter, const TextEditingValue &value, const QString &step)
{
    // Moving the cursor or selecting changes no text, so these steps and "home" bypass the
    // formatter; the next edit hands it the new selection as part of the old value.
    if (step.startsWith(QLatin1String("select:"))) {
        const QStringList range = step.mid(7).split(QLatin1Char('-'));
        return {value.text, range[0].toInt(), range[1].toInt()};
    }
    if (step == QLatin1String("home"))
        return TextEditingValue::collapsed(value.text, 0);
    TextEditingValue next;
    // With a selection "back" removes just that and leaves the cursor at its start; otherwise it
    // takes one character. At the very start nothing changes, and the formatter is not called.
    if (step == QLatin1String("back")) {
        if (value.selectionStart != value.selectionEnd)
            next = TextEditingValue::collapsed(value.text.left(value.selectionStart) + value.text.mid(value.selectionEnd), value.selectionStart);
        else if (value.selectionStart > 0)
            next = TextEditingValue::collapsed(value.text.left(value.selectionStart - 1) + value.text.mid(value.selectionStart),
                                               value.selectionStart - 1);
        else
            return value;
    } else {
        // Everything that is no other step lands here, and mid(5) cuts off "type:". A misspelt
        // step name would thus be typed in part instead of failing.
        const QString typed = step.mid(5);
        next = TextEditingValue::collapsed(value.text.left(value.selectionStart) + typed + value.text.mid(value.selectionEnd),
                                           value.selectionStart + int(typed.size()));
    }
    // The formatter gets the raw, still unformatted result together with the value before it, and
    // its answer becomes the old value of the next step.
    return formatter.formatEditUpdate(value, next);
}

} // namespace

// The table-driven edits() replays whole editing sessions through edit(); the other tests call the
// formatter directly, for calls that a single step cannot express.
class TstMaskFormatter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before edits() and then calls edits() once for each row, with the columns
    // fetched by name.
    void edits_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("unmasked");

        // Steps are separated by blanks, so a blank inside typed text has to be written "_";
        // edits() turns it back before use.
        const auto steps = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); };
        QTest::newRow("typing digits") << kPinMask << steps("type:1 type:2 type:3") << "123" << 3 << "123";
        QTest::newRow("a letter in between") << kPinMask << steps("type:1 type:2 type:a type:3") << "123" << 3 << "123";
        QTest::newRow("a fifth digit") << kPinMask << steps("type:1 type:2 type:3 type:4 type:5") << "1234" << 4 << "1234";
        QTest::newRow("pasting six digits") << kPinMask << steps("type:123456") << "1234" << 4 << "1234";
        QTest::newRow("pasting digits among letters") << kPinMask << steps("type:1a2b3c") << "123" << 3 << "123";
        QTest::newRow("deleting the last digit") << kPinMask << steps("type:1 type:2 type:3 back") << "12" << 2 << "12";
        QTest::newRow("deleting everything, typing again")
            << kPinMask << steps("type:1 type:2 back back type:7") << "7" << 1 << "7";
        // Removing positions 1 to 3 of "1234" takes out "23"; "14" remains with the cursor between
        // the two digits.
        QTest::newRow("deleting a selection") << kPinMask << steps("type:1234 select:1-3 back") << "14" << 1 << "14";
        QTest::newRow("typing over a selection") << kPinMask << steps("type:1234 select:0-2 type:9") << "934" << 1 << "934";
        // The raw text is "91234", one digit too many: the last one falls off, not the one just
        // typed, and the cursor stays behind the 9.
        QTest::newRow("typing at the start of a full entry") << kPinMask << steps("type:1234 home type:9") << "9123" << 1 << "9123";
        QTest::newRow("literals follow typed digits") << kPhoneMask << steps("type:9") << "+7 (9" << 5 << "9";
        // After the third digit the mask goes on with ") ", yet the text stops at "+7 (912", so
        // that the cursor stays right behind a digit.
        QTest::newRow("trailing literals wait for the next digit") << kPhoneMask << steps("type:9 type:1 type:2") << "+7 (912" << 7 << "912";
        QTest::newRow("the next digit brings them") << kPhoneMask << steps("type:9 type:1 type:2 type:3") << "+7 (912) 3" << 10 << "9123";
        // The leading "+7" is matched with the mask's own literals. Taken as input, its 7 would
        // fill the first slot and push the last digit out.
        QTest::newRow("pasted literal prefix") << kPhoneMask << steps("type:+79123456789") << "+7 (912) 345-67-89" << 18 << "9123456789";
        QTest::newRow("pasted masked text") << kPhoneMask << steps("type:+7_(912)_345-67-89") << "+7 (912) 345-67-89" << 18
                                            << "9123456789";
        QTest::newRow("pasting bare digits") << kPhoneMask << steps("type:9123456789") << "+7 (912) 345-67-89" << 18 << "9123456789";
        // "+7 (912) 3" loses its 3, and the ") " left at the end goes with it, so the cursor falls
        // from 10 to 7 in one step.
        QTest::newRow("deleting back over literals") << kPhoneMask << steps("type:9123 back") << "+7 (912" << 7 << "912";
    }

    void edits()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QFETCH(QString, unmasked);

        // The formatter remembers the accepted text between edits, so each row needs one of its
        // own, kept for all of the row's steps.
        MaskTextInputFormatter formatter(mask, MaskTextInputFormatter::digitsFilter());
        TextEditingValue value;
        // The step is taken by value because replace() changes the string in place.
        for (QString step : steps)
            value = edit(formatter, value, step.replace(QLatin1Char('_'), QLatin1Char(' ')));
        QCOMPARE(value.text, shown);
        // Both ends are checked against the same number, which also proves that no selection is
        // left over.
        QCOMPARE(value.selectionStart, cursor);
        QCOMPARE(value.selectionEnd, cursor);
        QCOMPARE(formatter.getUnmaskedText(), unmasked);
        QCOMPARE(formatter.getMaskedText(), shown);
    }

    // The field applies the answer and hands the same edit in again.
    void repeatedEditIsAnsweredAtOnce()
    {
        MaskTextInputFormatter formatter(kPinMask, MaskTextInputFormatter::digitsFilter());
        // The second call passes the same raw "1a" against the already formatted "1". The answer
        // must be equal and the 1 must not be counted twice.
        const TextEditingValue typed = TextEditingValue::collapsed(QStringLiteral("1a"), 2);
        const TextEditingValue shown = formatter.formatEditUpdate({}, typed);
        QCOMPARE(shown.text, QStringLiteral("1"));
        QCOMPARE(formatter.formatEditUpdate(shown, typed), shown);
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("1"));
    }

    void selectionKeepsAffinityAndDirection()
    {
        MaskTextInputFormatter formatter(kPinMask, MaskTextInputFormatter::digitsFilter());
        TextEditingValue typed = TextEditingValue::collapsed(QStringLiteral("12"), 2);
        // "12" fits the mask as it is, so the two flags are all that this edit puts to the test.
        typed.affinityUpstream = true;
        typed.isDirectional = true;
        const TextEditingValue shown = formatter.formatEditUpdate({}, typed);
        QVERIFY(shown.affinityUpstream);
        QVERIFY(shown.isDirectional);
    }

    // A new mask formats what was accepted so far again.
    void updateMaskAndClear()
    {
        MaskTextInputFormatter formatter(kPinMask, MaskTextInputFormatter::digitsFilter());
        formatter.formatEditUpdate({}, TextEditingValue::collapsed(QStringLiteral("1234"), 4));
        // No edit comes in between: the four digits are laid into the new slots from the
        // formatter's own memory, and the "-" stays out of the unmasked text.
        const TextEditingValue shown = formatter.updateMask(QStringLiteral("##-##"), MaskTextInputFormatter::digitsFilter());
        QCOMPARE(shown.text, QStringLiteral("12-34"));
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("1234"));
        formatter.clear();
        QCOMPARE(formatter.getUnmaskedText(), QString());
        QCOMPARE(formatter.getMaskedText(), QString());
        // Without a mask the text is taken as it is.
        const TextEditingValue free = formatter.updateMask(QString(), {});
        QCOMPARE(free.text, QString());
        // With neither mask nor filter even letters pass, and the unmasked text equals the shown
        // one.
        QCOMPARE(formatter.formatEditUpdate({}, TextEditingValue::collapsed(QStringLiteral("ab1"), 3)).text, QStringLiteral("ab1"));
        QCOMPARE(formatter.getUnmaskedText(), QStringLiteral("ab1"));
    }
};

// Runs without a GUI application, as nothing here needs a window or a font. The moc include below
// is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstMaskFormatter)
#include "tst_mask_formatter.moc"
