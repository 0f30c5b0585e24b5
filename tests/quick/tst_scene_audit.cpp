// The scene audit on scenes of a few items, drawn offscreen by the real
// scene graph: each fault it looks for is caught, and the sound version of
// the same scene passes.
#include "home/promo_view.h"
#include "views/promo_name_item.h"
#include "views/render/scene_audit.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

// Each data row gives a piece of QML, sometimes with a promotion name drawn on a marker, and the
// exact findings it must yield. The test method wraps the piece in a black 400 by 300 window, adds
// the promotion name if a marker colour is set, waits for exposure and grabs the picture. The live
// item tree and that picture then go to the audit together, and its findings are compared with the
// row's list. Most faulty rows have a near twin that must yield nothing, so a check that fires too
// readily fails as surely as one that misses.
class TstSceneAudit : public QObject {
    Q_OBJECT

    // A promotion name of a plain word and a marked "20%" on `marker`.
    static void addPromoName(QQuickWindow &window, const QColor &marker)
    {
        auto *name = new gs::PromoNameItem(window.contentItem());
        // The finding is reported under this name: the marker rows expect "contrast promoName".
        name->setObjectName(QStringLiteral("promoName"));
        // Spans x 20 to 380 and y 150 to 270, so the whole name lies inside the 400 by 300 window
        // and its picture.
        name->setPosition(QPointF(20, 150));
        name->setSize(QSizeF(360, 120));
        gs::PromoNameView view;
        view.style.fontSize = 40;
        view.color = Qt::white;
        view.largest = 40;
        view.maxLines = 2;
        // Both pieces are white. The plain word has nothing behind it but the black window, so the
        // marker behind "20%" alone decides whether the row has a contrast fault.
        view.pieces = {{QStringLiteral("Скидка "), Qt::white, Qt::transparent, false}, {QStringLiteral("20%"), Qt::white, marker, true}};
        name->setView(QVariant::fromValue(view));
    }

private Q_SLOTS:
    void findsWhatIsWrong_data()
    {
        // Rows stream their values in this column order, and QFETCH looks them up by name and
        // type, so a change here must be made in every row and in the test method.
        QTest::addColumn<QByteArray>("scene");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("guestFacing");
        // "kind item" of every finding, in the order found; empty for none.
        QTest::addColumn<QStringList>("expected");

        // replace() edits the array in place, so each row fills in its own copy of the template.
        const QByteArray name = R"(Text { objectName: "clientName"; x: 20; y: 20; text: "АННА"; font.pixelSize: 40; color: "%1" })";
        // #555555 on black is about 2.8:1, too little even at 40 px.
        QTest::newRow("grey name on black") << QByteArray(name).replace("%1", "#555555") << QString() << true << QStringList{"contrast clientName"};
        QTest::newRow("white name on black") << QByteArray(name).replace("%1", "#ffffff") << QString() << true << QStringList{};
        // 5.9:1: enough for any text but a key one under 24 px.
        const QByteArray small = R"(Text { objectName: "%1"; x: 20; y: 20; text: "Анна"; font.pixelSize: 16; color: "#888888" })";
        // This row and the next share colour and size; the object name alone makes the text a key
        // one or not.
        QTest::newRow("small key text at 5.9:1") << QByteArray(small).replace("%1", "clientName") << QString() << true
                                                 << QStringList{"contrast clientName"};
        QTest::newRow("small other text at 5.9:1") << QByteArray(small).replace("%1", "clientGreeting") << QString() << true << QStringList{};
        // White on #f0f0f0 is about 1.1:1; on the #c0392b of the next row it is about 5.4:1.
        QTest::newRow("pale marker under a promotion's discount") << QByteArray() << QStringLiteral("#f0f0f0") << true
                                                                  << QStringList{"contrast promoName"};
        QTest::newRow("dark marker under a promotion's discount") << QByteArray() << QStringLiteral("#c0392b") << true << QStringList{};

        // A title cut to one line in a box with room for all of it, and the
        // same in a box of one line.
        const QByteArray title = R"(Item { x: 20; y: 20; width: 300; height: %1
            Text { objectName: "promoTitle"; width: parent.width; text: "Скидка на все пиццы при заказе от трёх штук"
                   color: "white"; font.pixelSize: 20; wrapMode: Text.WordWrap; maximumLineCount: 1; elide: Text.ElideRight } })";
        QTest::newRow("cut title with room left") << QByteArray(title).replace("%1", "200") << QString() << true
                                                  << QStringList{"cut-with-room promoTitle"};
        // The title is still elided here, but two lines of 20 px need at least 40 px and the box
        // has 26, so the cut is accepted.
        QTest::newRow("cut title without room") << QByteArray(title).replace("%1", "26") << QString() << true << QStringList{};
        // HorizontalFit shrinks the font until the line fits 160 px. With no wrapMode the text
        // stays on one line, however much of the 200 px height is free.
        const QByteArray fitted = R"(Item { x: 20; y: 20; width: 160; height: 200
            Text { objectName: "promoTitle"; width: parent.width; text: "%1"; color: "white"; font.pixelSize: 24
                   fontSizeMode: Text.HorizontalFit; minimumPixelSize: 8 } })";
        QTest::newRow("shrunk title with room left") << QByteArray(fitted).replace("%1", "Лимонад домашний манго") << QString() << true
                                                     << QStringList{"cut-with-room promoTitle"};
        QTest::newRow("title at its size") << QByteArray(fitted).replace("%1", "Лимонад") << QString() << true << QStringList{};

        const QByteArray header = R"(Text { objectName: "orderTitle"; x: 20; y: 20; text: "ЗАКАЗ 17"; color: "white"; font.pixelSize: 30 })";
        const QByteArray bar = R"(Rectangle { objectName: "flushbar"; width: parent.width; height: 56; color: "#203060" })";
        // Siblings without a z are painted in the order they are written, so the bar covers the
        // header here and lies behind it in the next row.
        QTest::newRow("banner over a header") << header + "\n" + bar << QString() << true << QStringList{"overlap orderTitle"};
        QTest::newRow("bar under its header") << bar + "\n" + header << QString() << true << QStringList{};
        // Painted over the header like the banner, but at alpha 0x99, or 60%, across the whole
        // window. White text dims to about #666666 on black, and neither an overlap nor a contrast
        // finding may follow.
        QTest::newRow("scrim over a header") << header + R"(
            Rectangle { objectName: "scrim"; anchors.fill: parent; color: "#99000000" })"
                                             << QString() << true << QStringList{};
        // The later text is on top; the one finding names the text underneath.
        QTest::newRow("text over a text") << header + R"(
            Text { objectName: "orderNumber"; x: 60; y: 25; text: "42"; color: "white"; font.pixelSize: 30 })"
                                          << QString() << true << QStringList{"overlap orderTitle"};

        const QByteArray order = R"(Rectangle { x: 200; width: 200; height: 300; color: "white"
                Item { objectName: "orderItem"; width: 200; height: 40
                    Text { text: "Капучино"; color: "black"; font.pixelSize: 16 } } })";
        // Exactly the left half of the window; the order fills the right half from x 200.
        const QByteArray flatPanel = R"(Rectangle { objectName: "leftPanel"; width: 200; height: 300; color: "#f0f0f0" })";
        QTest::newRow("blank half beside an order") << flatPanel + "\n" + order << QString() << true << QStringList{"blank leftPanel"};
        QTest::newRow("blank half without an order") << flatPanel << QString() << true << QStringList{};
        // The newline is a QByteArray because two string literals cannot be joined with +.
        QTest::newRow("filled half beside an order") << R"(Rectangle { objectName: "leftPanel"; width: 200; height: 300; color: "#f0f0f0"
                Rectangle { anchors.fill: parent; anchors.margins: 10
                    gradient: Gradient { GradientStop { position: 0; color: "#203040" } GradientStop { position: 1; color: "#c0d0e0" } } } })"
                + QByteArray("\n") + order
                                                     << QString() << true << QStringList{};

        const QByteArray lines = R"(Flickable { objectName: "orderLines"; width: 400; height: 120; contentHeight: rows.height; contentY: %1; clip: true
            Column { id: rows; width: 400
                Text { objectName: "productName"; text: "Бургер"; color: "white"; font.pixelSize: 20; height: 40 }
                Text { objectName: "modifiersHeader"; text: "Добавки"; color: "white"; font.pixelSize: 16; height: 30 }
                Item { objectName: "modifierRow"; width: 400; height: 30
                    Text { objectName: "modifierName"; text: "Сыр чеддер"; color: "white"; font.pixelSize: 16 } }
                Text { objectName: "productName"; text: "Морс"; color: "white"; font.pixelSize: 20; height: 40 } } })";
        // The rows start at 0, 40, 70 and 100, so contentY 70 scrolls the dish and the modifiers'
        // header out and puts the modifier first. A changed row height needs a new offset here.
        QTest::newRow("list starting with a modifier") << QByteArray(lines).replace("%1", "70") << QString() << true
                                                       << QStringList{"orphan modifierRow"};
        QTest::newRow("list starting with a dish") << QByteArray(lines).replace("%1", "0") << QString() << true << QStringList{};

        // In a raw string the \n reaches QML as an escape, and QML makes the line break.
        const QByteArray debug = R"(Text { objectName: "alertDebug"; x: 20; y: 20; width: 360; wrapMode: Text.Wrap; color: "white"
            font.pixelSize: 14; text: "DEBUG:\nRequestException displayText[Сервер недоступен] key[errorConnection]" })";
        QTest::newRow("DEBUG text to a guest") << debug << QString() << true << QStringList{"raw-text alertDebug"};
        // Same scene as the row above; only guestFacing differs, and it alone silences the
        // finding.
        QTest::newRow("DEBUG text on a developer's page") << debug << QString() << false << QStringList{};
        const QByteArray label = R"(Text { x: 20; y: 20; color: "white"; font.pixelSize: 20; text: "%1" })";
        // The label has no objectName, so the finding gives its type, "Text", instead.
        QTest::newRow("a translation key's name") << QByteArray(label).replace("%1", "orderTitle") << QString() << true
                                                  << QStringList{"raw-text Text"};
        QTest::newRow("the text itself") << QByteArray(label).replace("%1", "Заказ") << QString() << true << QStringList{};
    }

    void findsWhatIsWrong()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QString, marker);
        QFETCH(bool, guestFacing);
        QFETCH(QStringList, expected);

        // Declared before the component and the window, so it is destroyed after them.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nWindow { width: 400; height: 300; visible: true; color: \"black\"\n" + scene + "\n}", QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        // Added before the window is exposed and grabbed, so the picture and the item tree both
        // contain it.
        if (!marker.isEmpty())
            addPromoName(*window, QColor(marker));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage picture = window->grabWindow();
        QVERIFY(!picture.isNull());

        QStringList found;
        QStringList details;
        for (const gs::AuditFinding &finding : gs::auditScene(*window, picture, guestFacing)) {
            found << finding.kind + QLatin1Char(' ') + finding.item;
            details << finding.kind + QLatin1Char(' ') + finding.path + QStringLiteral(" \"") + finding.text + QStringLiteral("\": ") + finding.detail;
        }
        // The whole list must match, in order, so an extra finding fails a row too. The message
        // carries each finding's path, text and detail, which the comparison leaves out.
        QVERIFY2(found == expected, qPrintable(details.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TstSceneAudit)
#include "tst_scene_audit.moc"
