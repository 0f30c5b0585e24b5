import QtQuick
import QtTest
import GuestScreen as GS
import "qrc:/GuestScreen/home"
import "qrc:/GuestScreen/widgets"

// The guest identity cards, the barcode view, the payment layer and the
// shared image cache offscreen, on the real home model.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: homeComponent
        ScreenHome {
            width: root.width
            height: root.height
            renderMode: true
        }
    }
    Component {
        id: barcodeComponent
        WidgetBarcode {
            size: 168
        }
    }
    Component {
        id: roundImageComponent
        GS.RoundImage {
            width: 50
            height: 50
        }
    }

    function context(order, screen) {
        const full = { orderItems: [], id: "o-1", status: "New" }
        for (const key in order)
            full[key] = order[key]
        return JSON.stringify({ orderOpened: true, roundingRule: "Down", currentPosScreen: screen || "OrderScreen", order: full })
    }
    function clientOrder(loyalty, extra) {
        const order = { client: { name: "Анна" }, loyalty: loyalty }
        for (const key in extra)
            order[key] = extra[key]
        return order
    }
    function anonymOrder(qr) {
        return { loyalty: { anonymousGreetingText: "Добро пожаловать", anonymousLoyaltyText: "Получите 500 баллов за 1 заказ",
                            anonymousQrData: qr } }
    }

    TestCase {
        name: "Identity"
        when: windowShown

        function cleanup() {
            Testing.setContext("")
            Testing.stopImageServer()
        }

        function test_clientCardHeight_data() {
            return [
                { tag: "recommendations: 416h", loyalty: { recommendations: [{ name: "a" }, { name: "b" }, { name: "c" }] },
                  height: 416, message: "РЕКОМЕНДУЕМ\nПОПРОБОВАТЬ" },
                { tag: "no message: 200h", loyalty: {}, height: 200, message: "" },
            ]
        }
        function test_clientCardHeight(data) {
            Testing.setContext(context(clientOrder(data.loyalty)))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const card = findChild(home, "widgetClient")
            verify(card.visible)
            compare(card.height, data.height * GS.Scale.h)
            compare(findChild(home, "clientName").text, "АННА")
            compare(findChild(home, "clientGreeting").text, "Привет,")
            const block = findChild(home, "clientMessageBlock")
            compare(block.visible, data.message.length > 0)
            compare(findChild(home, "clientMessage").text, data.message)
            verify(!findChild(home, "widgetAnonym").visible)
        }

        function test_pointsColumnOnlyWhenEarning() {
            Testing.setContext(context(clientOrder({ bonusEarnEnabled: true, clientPointsTotal: 1500 })))
            let home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            verify(findChild(home, "clientPoints").visible)
            verify(findChild(home, "clientPointsDivider").visible)
            compare(findChild(home, "clientPointsTotal").text, "1\u00a0500")
            // The balance is shown whole, not cut.
            verify(!findChild(home, "clientPointsTotal").truncated)

            Testing.setContext(context(clientOrder({ bonusEarnEnabled: false, clientPointsTotal: 1500 })))
            waitForRendering(home)
            verify(!findChild(home, "clientPoints").visible)
            verify(!findChild(home, "clientPointsDivider").visible)
            // The name takes the whole width.
            compare(findChild(home, "clientIdentity").width, findChild(home, "clientTopRow").width)
        }

        function test_placeholderWithoutPhoto() {
            Testing.setContext(context(clientOrder({})))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const placeholder = findChild(home, "profilePlaceholder")
            verify(placeholder.visible)
            tryCompare(placeholder, "status", GS.RoundImage.Ready)
            compare(placeholder.source.toString(), "qrc:/assets/images/profile_male.svg")
            verify(Qt.colorEqual(placeholder.fill, GS.Design.colors.general))
            verify(Qt.colorEqual(placeholder.tint, GS.Design.colors.basic_1))
            verify(!findChild(home, "profilePhoto").visible)
        }

        function test_anonymousCard() {
            Testing.setContext(context(anonymOrder("https://example.com/join")))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const card = findChild(home, "widgetAnonym")
            verify(card.visible)
            compare(card.height, 208 * GS.Scale.h)
            const runs = GS.Home.anonymCard.runs
            compare(runs.map(r => r.text), ["ПОЛУЧИТЕ ", "500", " БАЛЛОВ ЗА ", "1", " ЗАКАЗ"])
            compare(runs.map(r => r.accent), [false, true, false, true, false])
            const qr = findChild(home, "anonymQr")
            verify(qr.visible)
            compare(qr.width, 168 * GS.Scale.f)
            compare(qr.symbology, "qr")

            // No QR data: no code, the texts take the whole width.
            Testing.setContext(context(anonymOrder("")))
            waitForRendering(home)
            verify(!qr.visible)
            compare(findChild(home, "anonymLoyalty").width, card.width - 40 * GS.Scale.w)

            // Both texts empty: nothing, even with QR data.
            Testing.setContext(context({ loyalty: { anonymousQrData: "https://example.com" } }))
            waitForRendering(home)
            verify(!card.visible)
            compare(findChild(home, "identityBlock").height, 0)
        }

        // Fault 1: the QR code follows its data in the same view.
        function test_qrRedrawsOnNewData() {
            Testing.setContext(context(anonymOrder("https://example.com/order/1")))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const view = findChild(home, "barcodeView")
            const first = view.svg
            const draws = view.drawCount
            verify(first.length > 0)
            Testing.setContext(context(anonymOrder("https://example.com/order/2?campaign=autumn")))
            tryVerify(() => view.drawCount > draws)
            verify(findChild(home, "barcodeView") === view)
            verify(view.svg !== first)
            compare(view.barcodeData, "https://example.com/order/2?campaign=autumn")
        }

        function test_barcodeErrorFallsBackToQr() {
            const code = createTemporaryObject(barcodeComponent, root, { code: "12345", codeType: "ean13" })
            compare(code.symbology, "qr")
            verify(findChild(code, "barcodeView").fellBack)
            verify(Testing.logged("Barcode error"))
            // The type changes on the same view: drawn again in it.
            code.code = "5901234123457"
            tryCompare(code, "symbology", "ean13")
            // Drawn at whole pixels a module, on an opaque white square.
            code.codeType = "qr"
            code.code = "https://example.com"
            tryCompare(code, "symbology", "qr")
            verify(findChild(code, "barcodeView").modulePixels >= 1)
        }

        function test_paymentPointsPlural_data() {
            return [
                { tag: "1", points: 1, word: " балл" },
                { tag: "21", points: 21, word: " балл" },
                { tag: "22", points: 22, word: " балла" },
                { tag: "150", points: 150, word: " баллов" },
            ]
        }
        function test_paymentPointsPlural(data) {
            Testing.setContext(context(clientOrder({ orderPointsEarned: data.points }, { status: "Closed" }), "OrderPayScreen"))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            verify(findChild(home, "dialogPayment").visible)
            compare(findChild(home, "paymentTitle").text, "ЗАКАЗ ОПЛАЧЕН")
            compare(findChild(home, "paymentMessage").text, "Анна, вам начислено")
            verify(findChild(home, "paymentPoints").visible)
            compare(findChild(home, "paymentPointsNumber").text, "+" + data.points)
            compare(findChild(home, "paymentPointsWord").text, data.word)
            verify(findChild(home, "paymentDone").visible)
            verify(!findChild(home, "paymentProgress").visible)
            compare(findChild(home, "paymentGapTitle").height, 18 * GS.Scale.h)
        }

        function test_paymentLayerLeavesWithThePaymentScreen() {
            Testing.setContext(context(clientOrder({}), "OrderPayScreen"))
            const home = createTemporaryObject(homeComponent, root)
            waitForRendering(home)
            const layer = findChild(home, "dialogPayment")
            verify(layer.visible)
            compare(findChild(home, "paymentTitle").text, "ОПЛАТА ЗАКАЗА")
            compare(findChild(home, "paymentMessage").text, "Пожалуйста, оплатите заказ")
            verify(findChild(home, "paymentProgress").visible)
            verify(!findChild(home, "paymentPoints").visible)
            compare(findChild(home, "paymentGapMessage").height, 40 * GS.Scale.h)
            const box = findChild(home, "paymentBox")
            verify(box.width >= 350 * GS.Scale.f)

            // The POS leaves the payment screen, the order still open.
            Testing.setContext(context(clientOrder({}), "OrderScreen"))
            waitForRendering(home)
            verify(!layer.visible)
        }

        // The shared image cache: a picture served once by a loopback host
        // is shown again from the cache after the host has gone.
        function test_pictureShownFromTheCacheAfterTheHostStops() {
            const base = Testing.startImageServer()
            const url = base + "/photo-" + Date.now() + ".png"
            const first = createTemporaryObject(roundImageComponent, root, { source: url })
            tryCompare(first, "status", GS.RoundImage.Ready, 10000)
            verify(!first.fromCache)
            Testing.stopImageServer()

            const again = createTemporaryObject(roundImageComponent, root, { source: url })
            tryCompare(again, "status", GS.RoundImage.Ready, 10000)
            verify(again.fromCache)
            // And through the client card: the photo, not the placeholder.
            Testing.setContext(context({ client: { name: "Анна", imageUrl: url }, loyalty: {} }))
            const home = createTemporaryObject(homeComponent, root)
            const photo = findChild(home, "profilePhoto")
            tryCompare(photo, "status", GS.RoundImage.Ready, 10000)
            verify(photo.visible)
            verify(!findChild(home, "profilePlaceholder").visible)
            waitForRendering(home)
            const image = grabImage(home)
            // The photo's green at its centre.
            const at = photo.mapToItem(home, photo.width / 2, photo.height / 2)
            const centre = image.pixel(Math.round(at.x), Math.round(at.y))
            verify(centre.g > 0.55 && centre.r < 0.1 && centre.b < 0.1, "centre " + centre)

            // A picture never served fails: the placeholder instead.
            const missing = createTemporaryObject(roundImageComponent, root, { source: base + "/never.png" })
            tryCompare(missing, "status", GS.RoundImage.Error, 10000)
        }
    }
}
