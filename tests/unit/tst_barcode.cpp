// Barcodes and QR codes drawn by zint as SVG: every listed
// symbology, the QR fallback with "Barcode error", and the QR code's quiet
// zone with black modules on an opaque white background.
#include "test_support.h"
#include "tools/barcode_svg.h"

#include <QRegularExpression>
#include <QTest>

using namespace gs;

namespace {

// Position and size as written in the SVG, with x and y at the top left corner, so the right edge
// is x + w and the bottom edge is y + h.
struct Rect {
    double x, y, w, h;
};

// The module rectangles of a drawing (inside the black group).
std::vector<Rect> modules(const QString &svg)
{
    // Stays empty when the black group is missing: both searches then give -1 and the slice
    // between them is empty. That is why everySymbology can take an empty result as a failed
    // drawing.
    std::vector<Rect> out;
    // Cutting the text down to the group keeps rectangles outside it out of the result. A
    // full-size background among them would make qrHasItsQuietZone measure a margin of 0.
    const qsizetype group = svg.indexOf(QLatin1String("<g fill=\"#000000\""));
    const qsizetype end = svg.indexOf(QLatin1String("</g>"), group);
    // Matches only this order of attributes, with plain unsigned decimals and nothing after
    // height. A rectangle written in another way is skipped without a failure, so the pattern has
    // to follow the form of the drawing.
    static const QRegularExpression rect(
        QStringLiteral(R"re(<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)"/>)re"));
    for (auto it = rect.globalMatch(svg.mid(group, end - group)); it.hasNext();) {
        const auto m = it.next();
        out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data is called first and supplies
// the rows for the slot of the same name.
class TstBarcode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everySymbology_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("symbology");
        QTest::newRow("code128") << QStringLiteral("code128") << QStringLiteral("HELLO-128") << QStringLiteral("code128");
        // The check digit is left out here and given in the next row. Weights 1 and 3 in turn give
        // 83 for 590123412345, so the digit that fills up to 90 is 7.
        QTest::newRow("ean13, 12 digits") << QStringLiteral("ean13") << QStringLiteral("590123412345") << QStringLiteral("ean13");
        QTest::newRow("ean13, 13 digits") << QStringLiteral("ean13") << QStringLiteral("5901234123457") << QStringLiteral("ean13");
        QTest::newRow("upca") << QStringLiteral("upca") << QStringLiteral("03600029145") << QStringLiteral("upca");
        QTest::newRow("upce") << QStringLiteral("upce") << QStringLiteral("0123456") << QStringLiteral("upce");
        QTest::newRow("ean8") << QStringLiteral("ean8") << QStringLiteral("9638507") << QStringLiteral("ean8");
        QTest::newRow("ean5") << QStringLiteral("ean5") << QStringLiteral("12345") << QStringLiteral("ean5");
        QTest::newRow("ean2") << QStringLiteral("ean2") << QStringLiteral("12") << QStringLiteral("ean2");
        QTest::newRow("code39") << QStringLiteral("code39") << QStringLiteral("CODE39") << QStringLiteral("code39");
        QTest::newRow("qr") << QStringLiteral("qr") << QStringLiteral("https://example.com/join?x=1") << QStringLiteral("qr");
        QTest::newRow("type trimmed, any case") << QStringLiteral("  EAN13 ") << QStringLiteral("590123412345") << QStringLiteral("ean13");
        // A type that is not known selects QR from the start. This is not the fallback for bad
        // data, so fellBack stays false and nothing is logged.
        QTest::newRow("unknown type: qr") << QStringLiteral("datamatrix") << QStringLiteral("abc") << QStringLiteral("qr");
        QTest::newRow("empty type: qr") << QString() << QStringLiteral("abc") << QStringLiteral("qr");
        QTest::newRow("Cyrillic in a QR code") << QStringLiteral("qr") << QStringLiteral("Привет") << QStringLiteral("qr");
    }
    void everySymbology()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(QString, symbology);
        // Made before the drawing, so that the messages logged by drawBarcode can be asked for
        // afterwards.
        test::Fixture f;
        const BarcodeDrawing d = drawBarcode(data, type);
        QCOMPARE(d.symbology, symbology);
        QVERIFY(!d.fellBack);
        QVERIFY(d.svg.startsWith(QLatin1String("<svg ")));
        QVERIFY(!modules(d.svg).empty());
        QVERIFY(d.modulesAcross > 0);
        QVERIFY(!f.logged(QStringLiteral("Barcode error")));
    }

    // Each row names a known symbology with data it cannot carry: wrong length, wrong characters
    // or a wrong check digit.
    void badDataFallsBackToQr_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("ean13, 5 digits") << QStringLiteral("ean13") << QStringLiteral("12345");
        QTest::newRow("ean13, letters") << QStringLiteral("ean13") << QStringLiteral("59012341234a");
        // The first twelve digits call for 7 as the check digit, so the final 0 must be refused
        // and not silently corrected.
        QTest::newRow("ean13, wrong check digit") << QStringLiteral("ean13") << QStringLiteral("5901234123450");
        QTest::newRow("ean8, 13 digits") << QStringLiteral("ean8") << QStringLiteral("5901234123457");
        QTest::newRow("upca, letters") << QStringLiteral("upca") << QStringLiteral("ABC");
        QTest::newRow("code39, lower-case Cyrillic") << QStringLiteral("code39") << QStringLiteral("код");
    }
    void badDataFallsBackToQr()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        test::Fixture f;
        const BarcodeDrawing d = drawBarcode(data, type);
        QCOMPARE(d.symbology, QStringLiteral("qr"));
        // Symbology alone would not tell a fallback from a requested QR code; the flag and the
        // error text do.
        QVERIFY(d.fellBack);
        QVERIFY(!d.error.isEmpty());
        QVERIFY(!d.svg.isEmpty());
        // levelOf gives an optional, so a message that was never logged fails here just like one
        // logged at another level.
        QCOMPARE(f.levelOf(QStringLiteral("Barcode error")), std::optional(LogLevel::Error));
    }

    // Empty data is no error: the drawing is empty, with no fallback and no message.
    void nothingToDraw()
    {
        test::Fixture f;
        const BarcodeDrawing d = drawBarcode(QString(), QStringLiteral("qr"));
        QVERIFY(d.isEmpty());
        QVERIFY(!f.logged(QStringLiteral("Barcode error")));
    }

    // Four modules of white all round, black modules, an opaque background.
    void qrHasItsQuietZone()
    {
        test::Fixture f;
        const BarcodeDrawing d = drawBarcode(QStringLiteral("https://loyalty.example.com/join?order=17"), QStringLiteral("qr"));
        QVERIFY(d.svg.contains(QLatin1String("fill=\"#FFFFFF\"")));
        QVERIFY(d.svg.contains(QLatin1String("<g fill=\"#000000\"")));
        QVERIFY(!d.svg.contains(QLatin1String("opacity")));
        // modulesAcross counts the quiet zone too. A code of 29 modules has 29 + 8 = 37 across and
        // is 74 wide at 2 units a module.
        const double unit = d.size.width() / d.modulesAcross;
        QCOMPARE(unit, 2.0);
        QCOMPARE(d.size.width(), d.size.height());
        // Start values beyond the drawing on purpose: the first rectangle replaces them, and with
        // no rectangles left stays at 1e9 and the comparison below fails.
        double left = 1e9, top = 1e9, right = 0, bottom = 0;
        for (const Rect &r : modules(d.svg)) {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
        }
        // The finder patterns in three corners touch all four edges of a QR code, so the outermost
        // black modules mark its true border, here at 4 * 2 = 8 units.
        QCOMPARE(left, 4 * unit);
        QCOMPARE(top, 4 * unit);
        QCOMPARE(d.size.width() - right, 4 * unit);
        QCOMPARE(d.size.height() - bottom, 4 * unit);
        // Version 1 to 40: 21 + 4n modules, plus the two quiet zones.
        QCOMPARE((d.modulesAcross - 8 - 21) % 4, 0);
    }
};

// Drawing to SVG text needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TstBarcode)
#include "tst_barcode.moc"
